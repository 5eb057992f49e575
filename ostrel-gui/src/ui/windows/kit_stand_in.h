// Temporary: the widget kit's buttons and segment until the kit lands.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace ostrel::gui::ui::widgets {

bool accent_button(const char* text);
bool secondary_button(const char* text);
float button_width(std::string_view text);
std::string short_path_label(std::string_view path);
std::optional<size_t> segment(std::span<const std::pair<const char*, bool>> items, size_t selected);

}  // namespace ostrel::gui::ui::widgets
