/*
 * Draws the recipient pieces: chips, the count pill and the masked phone field. chip() works out
 * its full width before drawing, paints the rounded frame and status dot straight onto the
 * window's draw list, then places the label and the remove cross with explicit cursor moves. It
 * ends by putting the cursor back and submitting one Dummy that covers the whole chip.
 * chip_width() uses the same arithmetic, so callers can lay out a row before drawing it.
 * masked_phone_field sends every edit through apply_mask, which replaces the buffer whenever
 * masked_input returns a value.
 */
#include "ui/kit/recipients.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cmath>

#include "app/choices.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/frame.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/phone_input.h"

namespace ostrel::gui::ui::recipients {

namespace {

// Height of the inner row that the dot, label and cross are centred on, measured down from
// kChipMargins.top.
constexpr float kChipRow = 18;
constexpr float kDotWidth = 6;
constexpr float kChipGap = 8;
constexpr float kCrossSide = 18;
constexpr kit::Margins kChipMargins{12, 6, 7, 7};
constexpr kit::TextStyle kChipText{12, palette::kBody, FontFace::Monospace};
constexpr kit::TextStyle kPillText{11, palette::kAccent};
constexpr kit::FrameStyle kPill{palette::kSelected, 0, 0, 999.0f, {9, 9, 3, 3}};

// A label takes its text's width rounded up to the next whole point.
float label_width(std::string_view text) { return std::trunc(kit::text_size(text, kChipText).x + 0.99999f); }

// Besides the two margins, the fixed parts add 40 to the label: 6 for the dot, 8 for each of the
// two gaps and 18 for the cross. chip() and chip_width() both use this, so a row laid out from
// chip_width() matches what is drawn.
float chip_width_for_label(float label) {
  return kChipMargins.left + kDotWidth + kChipGap + label + kChipGap + kCrossSide + kChipMargins.right;
}

// The edit callback of the phone field. UserData points at masked_phone_field's full_number_mode
// parameter, which lives for the whole InputText call, the only time this runs. When masked_input
// returns text, the entire buffer is swapped for it and the cursor and selection collapse to the
// end. When it returns nothing, the typed text stays as it is.
int apply_mask(ImGuiInputTextCallbackData* data) {
  const bool full_number_mode = *static_cast<const bool*>(data->UserData);
  const auto masked = masked_input(std::string_view(data->Buf, data->BufTextLen), full_number_mode);
  if (masked) {
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, masked->data(), masked->data() + masked->size());
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
  }
  return 0;
}

}  // namespace

// Any status value that matches none of the named cases, including values above 3, falls through
// to the Pending look: border colour for both the dot and the border.
StatusColours status_colours(uint8_t status) {
  switch (static_cast<app::RecipientStatus>(status)) {
    case app::RecipientStatus::InProgress:
      return {palette::kInProgress, palette::kBorder};
    case app::RecipientStatus::Sent:
      return {palette::kAccent, palette::kAccentBorder};
    case app::RecipientStatus::Failed:
      return {palette::kError, palette::kFailedBorder};
    case app::RecipientStatus::Pending:
    default:
      return {palette::kBorder, palette::kBorder};
  }
}

bool chip(std::string_view text, uint8_t status) {
  // The size is known before drawing: the frame is painted first, then the content.
  const StatusColours look = status_colours(status);
  // The id scope comes from the text, so the cross button's id differs between chips with
  // different texts inside the caller's scope.
  ImGui::PushID(text.data(), text.data() + text.size());
  const float label = label_width(text);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The outer rectangle uses the precomputed width and kChipHeight. It is filled and stroked
  // first, so the dot, label and cross are drawn over it.
  const ImRect outer(origin, ImVec2(origin.x + chip_width_for_label(label), origin.y + kChipHeight));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  kit::fill_rounded_rect(painter, outer, 999.0f, palette::kField);
  kit::stroke_rounded_rect(painter, outer, 999.0f, look.border, 1);

  const ImVec2 row(origin.x + kChipMargins.left, origin.y + kChipMargins.top);
  // The dot's radius of 3 is half of kDotWidth. Its centre sits half a dot width in from the row's
  // left edge and half a row down.
  painter->AddCircleFilled(ImVec2(row.x + kDotWidth / 2, row.y + kChipRow / 2), 3, look.dot);
  const float text_x = row.x + kDotWidth + kChipGap;
  ImGui::SetCursorScreenPos(ImVec2(text_x, row.y));
  kit::centre_on_row(row.y, kChipRow, kit::text_size(text, kChipText).y);
  kit::label(text, kChipText);

  // The cross starts one gap after the label's rounded-up width. Its 18×18 exact size equals
  // kChipRow, so it fills the row's height.
  ImGui::SetCursorScreenPos(ImVec2(text_x + label + kChipGap, row.y));
  const widgets::ButtonStyle cross{.text_size = 12,
                                   .text = palette::kCaptions,
                                   .fill = palette::kCrossFill,
                                   .rounding = 999,
                                   .exact_size = ImVec2(kCrossSide, kCrossSide),
                                   .pointing_hand = true};
  const bool clicked = widgets::button("×", cross).clicked;

  // The chip as one item, so rows continue after it with SameLine.
  ImGui::SetCursorScreenPos(origin);
  // Without this the cursor would stay after the cross button. Submitting one item of the full
  // outer size from the origin makes layout and SameLine treat the chip as a single item.
  ImGui::Dummy(outer.GetSize());
  ImGui::PopID();
  return clicked;
}

float chip_width(std::string_view text) { return chip_width_for_label(label_width(text)); }

void count_pill(uint64_t count) {
  // The kPill frame wraps the label, giving the rounded selected-colour background.
  kit::Frame pill(kPill);
  kit::label(fmt::format("{} {}", count, plural_nomer(count)), kPillText);
}

// The height of "0" stands in for any count's text height, since a count label is one line in the
// same style.
float count_pill_height() { return kit::text_size("0", kPillText).y + kPill.margin.top + kPill.margin.bottom; }

PhoneFieldResult masked_phone_field(const char* id, const char* hint, std::string& text, bool full_number_mode) {
  PhoneFieldResult out;
  out.edited =
      ImGui::InputTextWithHint(id, hint, &text, ImGuiInputTextFlags_CallbackEdit, apply_mask, &full_number_mode);
  // Enter counts only in the frame where the field is deactivated. Losing focus by a click or Tab
  // leaves entered false.
  out.entered =
      ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGuiKey_Enter) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter));
  return out;
}

}  // namespace ostrel::gui::ui::recipients
