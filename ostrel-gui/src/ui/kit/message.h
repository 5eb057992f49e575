// Helpers of the message editor: the help button and inserting text at a field's cursor.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "ui/kit/widgets.h"

namespace ostrel::gui::ui::message {

// A small "?" button in a light ring; the caller opens a help window on its click.
widgets::Response help_button();

// Inserts `text` at the cursor of the text field `field_id` (ImGui::GetID of its label,
// in the field's id scope): before a selection, which collapses behind the inserted
// text. A field that was never focused (no cursor) gets the text appended.
void insert_at_cursor(std::string& target, ImGuiID field_id, std::string_view text);

}  // namespace ostrel::gui::ui::message
