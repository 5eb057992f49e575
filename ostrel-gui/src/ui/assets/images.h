// The image loaders of the window: pictures embedded in the program, addressed by their
// "bytes://../../assets/…" URIs, decoded and uploaded to the renderer on first use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace ostrel::gui::ui {

// What a renderer offers the image loaders.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  // Uploads straight-alpha RGBA pixels; nothing when the renderer cannot.
  virtual std::optional<ImTextureID> upload_rgba(const unsigned char* pixels, int width, int height) = 0;
  virtual void release(ImTextureID texture) = 0;
};

struct Texture {
  ImTextureID id = nullptr;
  ImVec2 size;  // in pixels
};

// Lets image() upload through this renderer (the application factory does it).
void install_image_loaders(TextureUploader* uploader);

// Releases every uploaded picture and stops serving images (before the renderer goes).
void uninstall_image_loaders();

// The picture of a URI, uploaded once and kept; nothing when the URI names no embedded
// picture, it does not decode, or no loaders are installed.
std::optional<Texture> image(std::string_view uri);

// Decodes an embedded PNG into RGBA pixels (width, height, bytes).
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};
std::optional<DecodedImage> decode_embedded_image(std::string_view uri);

}  // namespace ostrel::gui::ui
