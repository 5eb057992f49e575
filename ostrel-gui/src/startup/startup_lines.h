// The first lines the program writes to Logs/gui.log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::startup {

// The operating system's name as the start-up line writes it ("windows", "linux", "macos").
std::string_view os_name();

// An optional path in debug form: Some("…") with backslashes and quotes escaped, or None.
std::string debug_path_text(const std::optional<std::filesystem::path>& path);

// "--- запуск ---" and "версия 0.1.0, ОС {}, exe {}".
std::vector<std::string> start_lines(const std::optional<std::filesystem::path>& executable);

}  // namespace ostrel::gui::startup
