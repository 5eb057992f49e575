// The new-version check: {site root}/api/version.json against the program's own version.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "background/background_http.h"
#include "core/json_depth.h"
#include "core/update_info.h"

namespace ostrel::gui::background::update {

inline constexpr const char* kUserAgent = "ostrel-gui/2";
// Longest version text shown, in characters; longer texts are cut and end with "…".
inline constexpr size_t kShownVersionMax = 32;
// The document is under 1 KB and one level deep; one past these bounds is refused unparsed.
inline constexpr core::JsonBounds kVersionDocumentBounds{64 * 1024, 32};
inline constexpr size_t kVersionDocumentMaxBytes = kVersionDocumentBounds.max_bytes;

// Compares the numeric pieces (split at ".", "-", "+"; other pieces dropped) position by
// position, a missing position counting as 0.
bool is_newer_than(std::string_view version, std::string_view own);
// Against the program's own version.
bool is_newer(std::string_view version);

// The offer in a version document's text: both keys strings, the version newer, the link
// an absolute http or https address without spaces or control characters; nothing for a text
// past kVersionDocumentBounds.
std::optional<core::UpdateInfo> read_version_document(std::string_view json_text);

// The whole check, blocking (one 8-second request); nothing on any failure.
std::optional<core::UpdateInfo> check_blocking(std::string_view server_url, const BackgroundHttp& http = {});

}  // namespace ostrel::gui::background::update
