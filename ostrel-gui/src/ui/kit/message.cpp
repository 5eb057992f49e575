/*
 * Implements the message editor's helpers: a "?" button framed by a ring in the control-pill
 * colour, and inserting text at the cursor of a live text field. The field counts its cursor in
 * characters. The insertion converts that cursor into a byte offset of the UTF-8 string, writes
 * the string back into the field state and moves the cursor past the inserted text.
 */
#include "ui/kit/message.h"

#include <imgui_internal.h>

#include <algorithm>

#include "core/utf8.h"
#include "ui/kit/frame.h"
#include "ui/kit/palette.h"
#include "ui/kit/wrapped_field.h"

namespace ostrel::gui::ui::message {
namespace {

// Byte offset of the character at `index` (the end when the text is shorter).
size_t byte_of_char(std::string_view text, size_t index) {
  // Steps one encoded character at a time and stops at the end of the text when the index is past
  // its length.
  size_t i = 0;
  for (size_t n = 0; n < index && i < text.size(); ++n) core::decode_next(text, i);
  return i;
}

}  // namespace

widgets::Response help_button() {
  kit::Frame ring({palette::kControlPill, 0, 0, 7.0f, {2, 2, 2, 2}});
  const widgets::ButtonStyle style{.text_size = 12.5f,
                                   .text = palette::kHelpMark,
                                   .fill = palette::kCard,
                                   .rounding = 5,
                                   .exact_size = ImVec2(17, 17),
                                   .pointing_hand = true};
  const widgets::Response r = widgets::button("?", style);
  // The ring is ended after the button so that it encloses it.
  ring.end();
  return r;
}

void insert_at_cursor(std::string& target, ImGuiID field_id, std::string_view text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(field_id);
  if (state == nullptr) {
    target.append(text);
    return;
  }
  // With a selection, the text goes at the selection's start; the selected text itself is kept.
  const int cursor =
      state->HasSelection() ? std::min(state->Stb.select_start, state->Stb.select_end) : state->Stb.cursor;
  const size_t at = byte_of_char(target, static_cast<size_t>(std::max(0, cursor)));
  target.insert(at, text);
  // The cursor after the insertion, in characters: two characters before it and a three-character
  // text give 5.
  const int after = static_cast<int>(core::utf8_length(target.substr(0, at + text.size())));
  // Written into the field state so its buffer matches target before the cursor is set on it.
  kit::set_field_text(*state, target);
  state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = after;
}

}  // namespace ostrel::gui::ui::message
