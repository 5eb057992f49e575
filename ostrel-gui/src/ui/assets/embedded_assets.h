// Files embedded into the program at build time: the fonts, the logo, the window icon and
// the emoji pictures.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ostrel::gui::ui {

struct EmbeddedAsset {
  std::string_view name;  // e.g. "qx-icon.png", "emoji/1f44b.png", "fonts/DejaVuSans.ttf"
  std::span<const unsigned char> bytes;
};

// Every embedded file (generated at build time).
std::span<const EmbeddedAsset> embedded_asset_table();

// The prefix of the image URIs that the screens use: "bytes://../../assets/qx-icon.png".
inline constexpr std::string_view kAssetUriPrefix = "bytes://../../assets/";

// The embedded file of that name.
std::optional<std::span<const unsigned char>> find_embedded_asset(std::string_view name);

// The embedded file an image URI names (kAssetUriPrefix followed by the asset name).
std::optional<std::span<const unsigned char>> find_asset_by_uri(std::string_view uri);

}  // namespace ostrel::gui::ui
