/*
 * Draws the main window's central area for the current section. Email and Websites draw their
 * whole central area themselves and return early. Every other section goes inside one central
 * panel in the page colour. That panel shows the messenger screens, a centred "coming soon" card
 * for the autoresponder, or a titled card that holds the settings page.
 */
#include <imgui_internal.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/main_window/main_window.h"
#include "ui/screens/screens.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::central {
namespace {

constexpr float kSoonWidth = 440;
constexpr const char* kSoonText =
    "Автоответчик: автоматические ответы на входящие сообщения в мессенджерах по заданным правилам.";

// One line of text centred in the available width, as an item.
void centred_label(std::string_view text, const kit::TextStyle& style) {
  kit::centre_next(kit::text_size(text, style).x);
  kit::label(text, style);
}

void coming_soon() {
  // With zero item spacing, the dummies set the exact gaps between items.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  // The spacer is 28% of the remaining height, but at least 40. For example, 500 left gives 140.
  ImGui::Dummy(ImVec2(0, std::max(0.28f * ImGui::GetContentRegionAvail().y, 40.0f)));
  ImGui::PopStyleVar();
  // The extra 80 is the card's 40 + 40 side padding around the text column, clamped to the room
  // available.
  const float card_width = std::min(kSoonWidth + 80, ImGui::GetContentRegionAvail().x);
  kit::centre_next(card_width);
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 18, {40, 40, 34, 34}}, {.width = card_width});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  centred_label("🤖", {.size = 40, .colour = palette::kDark});
  ImGui::Dummy(ImVec2(0, 10));
  centred_label("Автоответчик", {.size = 20, .colour = palette::kDark});
  ImGui::Dummy(ImVec2(0, 6));
  const kit::TextStyle soon{.size = 11.5f, .colour = palette::kAccent};
  const ImVec2 soon_size = kit::text_size("Скоро", soon);
  // The 24 matches the badge's 12 + 12 side padding, so the pill is centred.
  kit::centre_next(soon_size.x + 24);
  {
    // A radius of 999 makes the badge a full pill. Its own scope keeps the badge frame around the
    // caption alone.
    kit::Frame badge({palette::kSelected, 0, 0, 999, {12, 12, 4, 4}});
    kit::label("Скоро", soon);
  }
  ImGui::Dummy(ImVec2(0, 14));
  kit::centred_wrapped_text(kSoonText, {.size = 13.5f, .colour = palette::kCaptions},
                            std::min(kSoonWidth, ImGui::GetContentRegionAvail().x));
  ImGui::PopStyleVar();
  card.end();
}

void settings_section(app::OstrelApp& app) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  kit::label("Параметры", {.size = 22, .colour = palette::kDark});
  ImGui::Dummy(ImVec2(0, 14));
  ImGui::PopStyleVar();
  // The card fills the rest of the body; the page scrolls inside it.
  const float bottom = 20;
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 16, {22, 22, 20, bottom}},
                  {.width = kit::kFullWidth, .height = std::max(ImGui::GetContentRegionAvail().y, 1.0f)});
  // The settings page gets the card's bottom padding.
  windows::settings_page(app, bottom);
  card.end();
}

}  // namespace

void show(app::OstrelApp& app, const app::UiContext& ui) {
  switch (app.section) {
    case app::Section::Email:
      email::central(app, ui);
      return;
    case app::Section::Websites:
      websites::central(app, ui);
      return;
    default:
      break;
  }
  // The Settings section gets 2 more points of top padding than the others.
  const float top = app.section == app::Section::Settings ? 14.0f : 12.0f;
  panels::begin_central("##central", palette::kPage, {12, 20, top, 4});
  switch (app.section) {
    case app::Section::Messengers:
      show_messengers(app, ui);
      break;
    case app::Section::Autoresponder:
      coming_soon();
      break;
    case app::Section::Settings:
      settings_section(app);
      break;
    default:
      break;
  }
  panels::end();
}

}  // namespace ostrel::gui::ui::central
