/*
 * Looks up files embedded in the program, by asset name or by an image URI that carries the asset
 * prefix.
 */
#include "ui/assets/embedded_assets.h"

namespace ostrel::gui::ui {

std::optional<std::span<const unsigned char>> find_embedded_asset(std::string_view name) {
  // A linear scan with an exact comparison returns the first entry whose name matches.
  for (const EmbeddedAsset& asset : embedded_asset_table())
    if (asset.name == name) return asset.bytes;
  return std::nullopt;
}

std::optional<std::span<const unsigned char>> find_asset_by_uri(std::string_view uri) {
  if (!uri.starts_with(kAssetUriPrefix)) return std::nullopt;
  return find_embedded_asset(uri.substr(kAssetUriPrefix.size()));
}

}  // namespace ostrel::gui::ui
