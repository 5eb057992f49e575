// The selectors download: fetches {site root}/api/selectors.json and replaces the data
// folder's selectors.json with it when it is a selectors document the engine accepts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "automation/selectors.h"
#include "background/background_http.h"

namespace ostrel::gui::background {

inline constexpr size_t kSelectorsMaxBytes = automation::kSelectorsBounds.max_bytes;

struct SelectorsDownloadOutcome {
  bool replaced = false;
  std::string reason;  // why the old file stayed; empty when replaced
};

// The whole job, blocking (at most one 8-second request). Nothing is written unless the
// answer is a 2xx body of at most kSelectorsMaxBytes that decode_selectors accepts; the
// new text (in UTF-8, from the declared character set) then replaces the file through a
// temporary file and a rename, so a failure at any step leaves the old file as it was.
SelectorsDownloadOutcome download_selectors(std::string_view server_url, const std::filesystem::path& data_dir,
                                            const BackgroundHttp& http = {});

}  // namespace ostrel::gui::background
