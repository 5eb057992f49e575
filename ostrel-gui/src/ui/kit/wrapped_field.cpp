#include "ui/kit/wrapped_field.h"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>

#include "core/utf8.h"
#include "ui/rules/soft_wrap.h"

namespace ostrel::gui::ui::kit {
namespace {

struct Edit {
  ImGuiID id = 0;
  std::string* text = nullptr;
  std::string* shown = nullptr;  // the buffer handed to the toolkit
  const std::u32string* shown_before = nullptr;
  const std::u32string* text_before = nullptr;
  rules::CharAdvance advance;
  float width = 0;
  short undo_point = 0, redo_point = 0;
  int undo_char_point = 0, redo_char_point = 0;
  bool edited = false;
};

std::u32string field_text(const ImGuiInputTextState& state) {
  return std::u32string(state.TextW.Data, state.TextW.Data + state.CurLenW);
}

// Writes `shown` over the state's text of the same length (only blanks and line feeds differ).
void overwrite_same_length(ImGuiInputTextState& state, const std::u32string& shown) {
  for (size_t i = 0; i < shown.size(); ++i) state.TextW[static_cast<int>(i)] = static_cast<ImWchar>(shown[i]);
  const std::string bytes = core::encode_utf8(shown);
  if (state.TextA.Size < static_cast<int>(bytes.size()) + 1) state.TextA.resize(static_cast<int>(bytes.size()) + 1);
  std::copy(bytes.begin(), bytes.end(), state.TextA.Data);
  state.TextA[static_cast<int>(bytes.size())] = 0;
  state.CurLenA = static_cast<int>(bytes.size());
  state.TextAIsValid = true;
}

// An undo or redo record holds the characters it puts back as they were shown; wrap points
// among them go back in as the blanks they are.
void unshow_record(ImStb::StbUndoState& undo, const ImStb::StbUndoRecord& record, const std::u32string& shown,
                   const std::u32string& text) {
  const int n = record.insert_length;
  if (record.char_storage < 0 || n <= 0 || record.where < 0 || static_cast<size_t>(record.where + n) > shown.size() ||
      record.char_storage + n > IMSTB_TEXTEDIT_UNDOCHARCOUNT)
    return;
  for (int k = 0; k < n; ++k)
    if (static_cast<char32_t>(undo.undo_char[record.char_storage + k]) != shown[static_cast<size_t>(record.where + k)])
      return;
  for (int k = 0; k < n; ++k)
    if (rules::is_wrap_point(shown, text, static_cast<size_t>(record.where + k)))
      undo.undo_char[record.char_storage + k] = U' ';
}

// The records this frame's edit made (the newest undo record, and the newest redo record after
// an undo).
void unshow_new_records(ImGuiInputTextState& state, const Edit& edit) {
  ImStb::StbUndoState& undo = state.Stb.undostate;
  if ((undo.undo_point != edit.undo_point || undo.undo_char_point != edit.undo_char_point) && undo.undo_point > 0)
    unshow_record(undo, undo.undo_rec[undo.undo_point - 1], *edit.shown_before, *edit.text_before);
  if ((undo.redo_point != edit.redo_point || undo.redo_char_point != edit.redo_char_point) &&
      undo.redo_point < IMSTB_TEXTEDIT_UNDOSTATECOUNT)
    unshow_record(undo, undo.undo_rec[undo.redo_point], *edit.shown_before, *edit.text_before);
}

int on_edit(ImGuiInputTextCallbackData* data) {
  auto& edit = *static_cast<Edit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    edit.shown->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = edit.shown->data();
    return 0;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  ImGuiInputTextState* state = ImGui::GetInputTextState(edit.id);
  if (state == nullptr) return 0;
  const std::u32string after = field_text(*state);
  const std::u32string text =
      rules::text_after_edit(*edit.shown_before, *edit.text_before, after, static_cast<size_t>(state->Stb.cursor));

  unshow_new_records(*state, edit);

  // Wrap the new text at once, so this frame already draws it wrapped.
  const std::u32string shown = rules::wrap_at_blanks(text, edit.width, edit.advance);
  // Same length and same bytes but blanks and line feeds: the callback's buffer (the state's
  // own) is written in place and the toolkit needs no reload.
  if (shown != after) overwrite_same_length(*state, shown);
  *edit.text = core::encode_utf8(text);
  edit.edited = true;
  return 0;
}

}  // namespace

void set_field_text(ImGuiInputTextState& state, std::string_view text) {
  const std::u32string wide = core::decode_utf8(text);
  state.TextW.resize(static_cast<int>(wide.size()) + 1);
  for (size_t i = 0; i < wide.size(); ++i) state.TextW[static_cast<int>(i)] = static_cast<ImWchar>(wide[i]);
  state.TextW[static_cast<int>(wide.size())] = 0;
  state.CurLenW = static_cast<int>(wide.size());
  state.TextA.resize(static_cast<int>(text.size()) + 1);
  std::copy(text.begin(), text.end(), state.TextA.Data);
  state.TextA[static_cast<int>(text.size())] = 0;
  state.CurLenA = static_cast<int>(text.size());
  state.TextAIsValid = true;
  // Undo records point into the old text.
  state.Stb.undostate.undo_point = 0;
  state.Stb.undostate.undo_char_point = 0;
  state.Stb.undostate.redo_point = IMSTB_TEXTEDIT_UNDOSTATECOUNT;
  state.Stb.undostate.redo_char_point = IMSTB_TEXTEDIT_UNDOCHARCOUNT;
  state.CursorClamp();
}

bool wrapped_multiline(const char* label, const char* hint, std::string& text, ImVec2 size, ImGuiInputTextFlags flags) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* font = ImGui::GetFont();
  const float scale = ImGui::GetFontSize() / font->FontSize;
  const ImGuiID id = ImGui::GetID(label);
  // Lines end short of the scroll bar whether it shows or not, so the wrap does not change
  // when it appears.
  const float width =
      ImGui::CalcItemSize(size, ImGui::CalcItemWidth(), 0).x - style.FramePadding.x * 2 - style.ScrollbarSize - 1;

  const std::u32string text_before = core::decode_utf8(text);
  Edit edit;
  edit.id = id;
  edit.text = &text;
  edit.text_before = &text_before;
  edit.width = width;
  edit.advance = [font, scale](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
  const std::u32string shown_before = rules::wrap_at_blanks(text_before, width, edit.advance);
  edit.shown_before = &shown_before;

  // While the field is being edited it draws its own copy: bring that copy to the wrap of
  // this frame (a new width, or the text changed from outside).
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  const bool active = state != nullptr && g.ActiveId == id;
  std::optional<std::u32string> copied;  // the stored form of a selection copied from the field
  if (active) {
    const std::u32string current = field_text(*state);
    if (current != shown_before) {
      if (current.size() == shown_before.size())
        overwrite_same_length(*state, shown_before);
      else
        set_field_text(*state, core::encode_utf8(shown_before));
    }
    const auto& undo = state->Stb.undostate;
    edit.undo_point = undo.undo_point;
    edit.redo_point = undo.redo_point;
    edit.undo_char_point = undo.undo_char_point;
    edit.redo_char_point = undo.redo_char_point;
    const int from = std::min(state->Stb.select_start, state->Stb.select_end);
    const int to = std::max(state->Stb.select_start, state->Stb.select_end);
    if (from < to && static_cast<size_t>(to) <= text_before.size())
      copied = text_before.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  }

  std::string shown = core::encode_utf8(shown_before);
  edit.shown = &shown;
  ImGui::InputTextEx(
      label, hint, shown.data(), static_cast<int>(shown.capacity()) + 1, size,
      flags | ImGuiInputTextFlags_Multiline | ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit,
      on_edit, &edit);

  // The toolkit copies what it shows; the clipboard gets the blanks back.
  if (copied && copied->find(U' ') != std::u32string::npos &&
      (ImGui::IsKeyChordPressed(ImGuiMod_Shortcut | ImGuiKey_C) ||
       ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_Insert) ||
       ImGui::IsKeyChordPressed(ImGuiMod_Shortcut | ImGuiKey_X) ||
       ImGui::IsKeyChordPressed(ImGuiMod_Shift | ImGuiKey_Delete)))
    ImGui::SetClipboardText(core::encode_utf8(*copied).c_str());

  if (edit.edited) return true;
  // A change without an edit event: Escape put back the text shown when editing began.
  const std::u32string shown_after = core::decode_utf8(shown);
  if (shown_after == shown_before) return false;
  if (active && (state = ImGui::GetInputTextState(id)) != nullptr) unshow_new_records(*state, edit);  // its undo record
  text = core::encode_utf8(rules::text_after_restore(shown_before, text_before, shown_after, width, edit.advance));
  return true;
}

}  // namespace ostrel::gui::ui::kit
