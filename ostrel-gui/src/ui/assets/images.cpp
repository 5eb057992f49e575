/*
 * Decodes embedded images and turns them into renderer textures on demand. One global holds the
 * installed uploader and a cache of textures by URI. Install must come before image() serves
 * anything, and uninstall releases every cached texture through the same uploader before clearing
 * the cache.
 */
#include "ui/assets/images.h"

#include <stb_image.h>

#include <map>
#include <string>

#include "ui/assets/embedded_assets.h"

namespace ostrel::gui::ui {
namespace {

struct Loaders {
  TextureUploader* uploader = nullptr;
  // The cache stores failures as empty entries, so a URI that failed is not decoded again. The
  // transparent comparator lets a string_view key be looked up without building a string.
  std::map<std::string, std::optional<Texture>, std::less<>> cache;
};

Loaders g_loaders;

}  // namespace

std::optional<DecodedImage> decode_embedded_image(std::string_view uri) {
  const auto bytes = find_asset_by_uri(uri);
  if (!bytes) return std::nullopt;
  int w = 0, h = 0, n = 0;
  // Four channels are requested, so the buffer holds width * height * 4 bytes whatever the source
  // format.
  unsigned char* px = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &n, 4);
  if (px == nullptr) return std::nullopt;
  DecodedImage out{w, h, std::vector<unsigned char>(px, px + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(px);
  return out;
}

void install_image_loaders(TextureUploader* uploader) {
  // Installing again first releases the textures of the previous uploader.
  uninstall_image_loaders();
  g_loaders.uploader = uploader;
}

void uninstall_image_loaders() {
  if (g_loaders.uploader != nullptr)
    for (auto& [uri, texture] : g_loaders.cache)
      if (texture) g_loaders.uploader->release(texture->id);
  // Clears both the uploader and the cache, so image() returns nothing until loaders are installed
  // again.
  g_loaders = {};
}

std::optional<Texture> image(std::string_view uri) {
  if (g_loaders.uploader == nullptr) return std::nullopt;
  if (const auto it = g_loaders.cache.find(uri); it != g_loaders.cache.end()) return it->second;
  std::optional<Texture> texture;
  if (const auto decoded = decode_embedded_image(uri)) {
    if (const auto id = g_loaders.uploader->upload_rgba(decoded->rgba.data(), decoded->width, decoded->height))
      texture = Texture{*id, ImVec2(static_cast<float>(decoded->width), static_cast<float>(decoded->height))};
  }
  // Failed decodes or uploads are cached too, so they are not retried until the loaders are
  // reinstalled.
  g_loaders.cache.emplace(std::string(uri), texture);
  return texture;
}

}  // namespace ostrel::gui::ui
