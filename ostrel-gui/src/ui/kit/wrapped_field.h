// A multi-line text field whose lines wrap at blanks while the bound text stays exactly what
// the user typed: a blank where a line wraps is shown as a line break and never stored.
// Typing, deleting, paste, undo and insertion at the cursor work on the same character
// positions as in the stored text.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

struct ImGuiInputTextState;

namespace ostrel::gui::ui::kit {

// Like ImGui::InputTextEx with ImGuiInputTextFlags_Multiline (hint may be null), in the
// current font. True when the text changed.
bool wrapped_multiline(const char* label, const char* hint, std::string& text, ImVec2 size,
                       ImGuiInputTextFlags flags = 0);

// Replaces the text of a field's saved state (the undo history is dropped, the cursor kept
// within the text).
void set_field_text(ImGuiInputTextState& state, std::string_view text);

}  // namespace ostrel::gui::ui::kit
