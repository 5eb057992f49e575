/*
 * Draws a fixed test page of UI kit widgets into one window that covers the viewport, placing each
 * widget at set screen positions. KitPage carries state between frames: the hover animation, help
 * clicks, the chosen segment, the message text, the picker request and the last emoji picked. The
 * message card is drawn before the preview card, so text typed or an emoji inserted in a frame
 * shows in the preview in that same frame.
 */
#include "support/ui/kit_page.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "ui/kit/animation.h"
#include "ui/kit/emoji.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/message.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace ostrel::gui::testing {
namespace {

namespace kit = ui::kit;
namespace widgets = ui::widgets;
namespace palette = ui::palette;

// The big start button as the status bars draw it.
void start_button(KitPage& page) {
  // The invisible button only takes input and hover; the shadow, fill and label are painted by
  // hand over its rectangle.
  ImGui::SetCursorScreenPos(kStartAt);
  const ImRect rect(kStartAt, kStartAt + kStartSize);
  ImGui::InvisibleButton("Старт рассылки", kStartSize);
  // The animated hover value is kept in page and drives the fill painted below.
  page.start_hover = kit::animate_bool(ImGui::GetItemID(), ImGui::IsItemHovered());
  ImDrawList* painter = ImGui::GetWindowDrawList();
  kit::soft_shadow(painter, rect, 11, ImVec2(0, 6), 18, palette::hex(0x2555D6, 0x50));
  widgets::paint_fire_blue(painter, rect, 11, page.start_hover);
  const kit::TextStyle text{14, palette::kCard};
  const ImVec2 ts = kit::text_size("Старт рассылки", text);
  // Centres the label: with a 200-wide button and 120-wide text, x is kStartAt.x + 40.
  painter->AddText(kit::font_of(text), kit::font_of(text)->FontSize,
                   ImVec2(kStartAt.x + (kStartSize.x - ts.x) * 0.5f, kStartAt.y + (kStartSize.y - ts.y) * 0.5f),
                   text.colour, "Старт рассылки");
}

void controls_card(KitPage& page) {
  ImGui::SetCursorScreenPos(ImVec2(20, 20));
  kit::Frame card(kit::kWhiteCard, {.width = 820});
  widgets::micro_label("Кнопки");
  ImGui::SetCursorScreenPos(kAccentAt);
  widgets::accent_button("Добавить");
  ImGui::SetCursorScreenPos(kGhostAt);
  widgets::ghost_button("Журнал");
  ImGui::SetCursorScreenPos(kSecondaryAt);
  widgets::secondary_button("Импорт");
  ImGui::SetCursorScreenPos(kOutlineAt);
  widgets::outline_accent_button("Выбрать шаблон…");
  ImGui::SetCursorScreenPos(kSmallAt);
  widgets::small_bordered_button("Очистить");
  ImGui::SetCursorScreenPos(kHelpAt);
  if (ui::message::help_button()) ++page.help_clicks;

  ImGui::SetCursorScreenPos(kSegmentAt);
  const widgets::SegmentItem items[] = {{"WhatsApp", true}, {"Telegram", true}, {"Max", false}};
  // page.segment changes only on a frame where an item was picked.
  if (const auto picked = widgets::segment(items, page.segment)) page.segment = *picked;
  start_button(page);
}

void message_card(KitPage& page) {
  ImGui::SetCursorScreenPos(kMessageCardAt);
  kit::Frame card(kit::kWhiteCard, {.width = kMessageCardWidth});
  widgets::micro_label("Сообщение");
  if (page.open_picker) {
    ImGui::OpenPopup("emoji_popup");
    // The request is cleared once the popup is opened, so it opens on one frame only.
    page.open_picker = false;
  }
  if (const auto picked = ui::emoji::picker()) {
    page.last_pick = *picked;
    // The ID comes from the field's label, so the emoji is inserted at the cursor of the input
    // drawn below.
    ui::message::insert_at_cursor(page.message, ImGui::GetID(kKitMessageField), *picked);
  }
  ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::kField);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 14));
  ImGui::InputTextMultiline(kKitMessageField, &page.message, ImVec2(-FLT_MIN, 120));
  // Popped right after the input, so the field colour, zero border and padding apply to that input
  // alone.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  kit::field_border({1.0f, palette::kBorder, 1.5f, palette::kAccent, 5});

  kit::WrapRow chips(ImVec2(8, 8));
  const kit::TextStyle chip_text{12, palette::kBody};
  for (const char* name : {"+7 900 111-22-33", "+7 900 444-55-66", "@ivan_petrov", "+7 911 000-00-00"}) {
    const ImVec2 ts = kit::text_size(name, chip_text);
    // The chip's size is the text plus 24 by 12, matching the frame padding of 12+12 and 6+6; text
    // of 80×14 gives a 104×26 chip.
    chips.place(ImVec2(ts.x + 24, ts.y + 12));
    kit::Frame chip({palette::kField, 1, palette::kBorder, 999, {12, 12, 6, 6}});
    kit::label(name, chip_text);
  }
  chips.end();
}

void preview_card(KitPage& page) {
  ImGui::SetCursorScreenPos(kPreviewCardAt);
  kit::Frame card(kit::kWhiteCard, {.width = kPreviewCardWidth});
  widgets::micro_label("Предпросмотр");
  kit::Frame screen({palette::kPage, 0, 0, 12, {14, 14, 14, 14}}, {.width = kit::kFullWidth, .min_height = 200});
  kit::Frame bubble({palette::kSelected, 1, palette::kDivider, {13, 13, 13, 4}, {12, 12, 10, 10}},
                    {.width = kit::kFullWidth});
  ui::emoji::rich_text(page.message, 12.5f, palette::kDark);
  ImGui::Dummy(ImVec2(0, 2));
  const kit::TextStyle time{10, palette::kCaptions};
  kit::RightToLeft at_right(0);
  // The time label is placed from the right edge by its measured size.
  at_right.place(kit::text_size("12:04", time));
  kit::label("12:04", time);
}

}  // namespace

void draw_kit_page(KitPage& page) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::kPage);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin("##kit_page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  // Popped after Begin, which has already taken the window style, so the style does not carry into
  // the cards.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  controls_card(page);
  message_card(page);
  preview_card(page);
  ImGui::End();
}

}  // namespace ostrel::gui::testing
