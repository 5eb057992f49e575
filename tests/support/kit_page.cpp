/*
 * Draws one ImGui window that fills the viewport's work area and shows the widget kit in three
 * cards: buttons with a segment picker and a hand-painted start button, a message editor with an
 * emoji picker and wrapped contact chips, and a preview that renders the same message. Every
 * interaction lands in the KitPage the caller passes in, so tests can drive the page and read back
 * the chosen segment, the help clicks, the last emoji picked and the edited text. It has to be
 * called inside an ImGui frame.
 */
#include "support/kit_page.h"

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
bool start_button(KitPage& page) {
  // An invisible 220×46 button takes the clicks and hover, and the shadow, blue fill and caption
  // are then painted over its rectangle.
  const ImVec2 size(220, 46);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect rect(pos, pos + size);
  const bool clicked = ImGui::InvisibleButton("Старт рассылки", size);
  // The animated hover value is keyed on this button's ID and kept in the page, which passes it to
  // the fill.
  page.start_hover = kit::animate_bool(ImGui::GetItemID(), ImGui::IsItemHovered());
  ImDrawList* painter = ImGui::GetWindowDrawList();
  kit::soft_shadow(painter, rect, 11, ImVec2(0, 6), 18, palette::hex(0x2555D6, 0x50));
  widgets::paint_fire_blue(painter, rect, 11, page.start_hover);
  const kit::TextStyle text{14, palette::kCard};
  const ImVec2 ts = kit::text_size("Старт рассылки", text);
  // Centres the caption: a 120-pixel-wide text gets an x offset of (220 − 120) / 2 = 50.
  painter->AddText(kit::font_of(text), kit::font_of(text)->FontSize,
                   ImVec2(pos.x + (size.x - ts.x) * 0.5f, pos.y + (size.y - ts.y) * 0.5f), text.colour,
                   "Старт рассылки");
  return clicked;
}

}  // namespace

void draw_kit_page(KitPage& page) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  // The background colour is pushed before Begin, which reads it, and can be popped right after.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::kPage);
  ImGui::Begin("##kit_page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();

  {
    // Each card's Frame lives inside its own braces, so its lifetime ends before the next card
    // starts.
    kit::Frame card(kit::kWhiteCard, {.width = kit::kFullWidth});
    widgets::micro_label("Кнопки");
    widgets::accent_button("Добавить");
    ImGui::SameLine();
    widgets::ghost_button("Журнал");
    ImGui::SameLine();
    widgets::secondary_button("Импорт");
    ImGui::SameLine();
    widgets::outline_accent_button("Выбрать шаблон…");
    ImGui::SameLine();
    widgets::small_bordered_button("Очистить");
    ImGui::SameLine();
    if (ui::message::help_button()) ++page.help_clicks;

    const widgets::SegmentItem items[] = {{"WhatsApp", true}, {"Telegram", true}, {"Max", false}};
    // segment returns an index only when the choice changes, and that index is stored back in the
    // page.
    if (const auto picked = widgets::segment(items, page.segment)) page.segment = *picked;
    start_button(page);
  }
  ImGui::Dummy(ImVec2(0, 4));
  {
    kit::Frame card(kit::kWhiteCard, {.width = 460});
    widgets::micro_label("Сообщение");
    // A picked emoji goes into the message at the cursor of the field identified by
    // kKitMessageField, the same label the input below uses.
    if (const auto picked = ui::emoji::picker()) {
      page.last_pick = *picked;
      ui::message::insert_at_cursor(page.message, ImGui::GetID(kKitMessageField), *picked);
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::kField);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // A width of -FLT_MIN stretches the field to the card's full width, 90 pixels tall.
    ImGui::InputTextMultiline(kKitMessageField, &page.message, ImVec2(-FLT_MIN, 90));
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    kit::field_border({1.0f, palette::kBorder, 1.5f, palette::kAccent, 5});

    kit::WrapRow chips(ImVec2(8, 8));
    for (const char* name : {"+7 900 111-22-33", "+7 900 444-55-66", "@ivan", "+7 911 000-00-00", "…  12"}) {
      const kit::TextStyle chip_text{12, palette::kBody};
      // The reserved size adds 24 across and 12 down, matching the chip's 12+12 and 6+6 padding. A
      // 60×15 text reserves 84×27.
      chips.place(ImVec2(kit::text_size(name, chip_text).x + 24, kit::text_size(name, chip_text).y + 12));
      kit::Frame chip({palette::kField, 1, palette::kBorder, 999, {12, 12, 6, 6}});
      kit::label(name, chip_text);
    }
    chips.end();
  }
  // Puts the preview card to the right of the message card.
  ImGui::SameLine();
  {
    kit::Frame card(kit::kWhiteCard, {.width = 360});
    widgets::micro_label("Предпросмотр");
    kit::Frame screen({palette::kPage, 0, 0, 12, {14, 14, 14, 14}}, {.width = kit::kFullWidth});
    kit::Frame bubble({palette::kSelected, 1, palette::kDivider, {13, 13, 13, 4}, {12, 12, 10, 10}},
                      {.width = kit::kFullWidth});
    // The preview renders page.message after the editor above, so an edit or pick shows in the
    // same frame.
    ui::emoji::rich_text(page.message, 12.5f, palette::kDark);
    kit::label("12:04", {10, palette::kCaptions});
  }
  ImGui::End();
}

}  // namespace ostrel::gui::testing
