#include "ui/windows/windows.h"

namespace ostrel::gui::ui::windows {

// Placeholder until the mode help and the variables help are drawn.
std::span<const HelpBlock> wait_mode_help_items() { return {}; }
std::span<const HelpBlock> template_mode_help_items() { return {}; }
void mode_help_modal(const char*, std::string_view, std::span<const HelpBlock>, ModeHelpFlags&) {}
void variables_help(bool&) {}

}  // namespace ostrel::gui::ui::windows
