/*
 * Draws the left sidebar: a card with a header (logo, product name and version, collapse button),
 * then one row per section in kSections order. Each row has a line icon, a highlight for the
 * current or hovered section and, when expanded, its title. The sidebar's width, and whether rows
 * show titles or tooltips, follow app.sidebar_collapsed, which the header's buttons toggle.
 * section_title supplies the text for both the sidebar rows and the top bar. A click on a row is
 * only recorded during the loop and applied to app.section afterwards, so every row of a frame is
 * drawn against the same current section.
 */
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "app/ostrel_app.h"
#include "ui/assets/images.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/main_window/main_window.h"

namespace ostrel::gui::ui {

// Every enumerator has a case. The empty view after the switch is returned only for a value
// outside the enumeration.
std::string_view section_title(app::Section section) {
  switch (section) {
    case app::Section::Messengers:
      return "Мессенджеры";
    case app::Section::Email:
      return "Email рассылки";
    case app::Section::Websites:
      return "Веб сайты";
    case app::Section::Autoresponder:
      return "Автоответчик";
    case app::Section::Settings:
      return "Параметры";
  }
  return {};
}

namespace sidebar {
namespace {

constexpr float kStroke = 1.6f;
// The order of the sidebar rows, top to bottom.
constexpr std::array kSections = {app::Section::Messengers, app::Section::Email, app::Section::Websites,
                                  app::Section::Autoresponder, app::Section::Settings};
constexpr const char* kLogo = "bytes://../../assets/qx-icon.png";

// The logo as a frameless image button; true when clicked.
bool logo_button(const char* tooltip) {
  // The invisible button gives the 34-point hit area and uses the tooltip text as its id. The
  // image is painted over it only when it loads, so a missing logo still leaves a clickable blank
  // square.
  const ImVec2 size(34, 34);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(tooltip, size);
  if (const auto logo = image(kLogo)) ImGui::GetWindowDrawList()->AddImage(logo->id, at, at + size);
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("%s", tooltip);
  }
  return clicked;
}

}  // namespace

// All coordinates are fractions of the square's side s, so each icon scales with it. With s = 18,
// the messengers bubble spans 1.08 to 12.6 points down, and its tail reaches the bottom.
void draw_icon(ImDrawList* p, ImVec2 min, float s, app::Section section, ImU32 c) {
  const float x0 = min.x, y0 = min.y, cx = x0 + s * 0.5f, cy = y0 + s * 0.5f;
  switch (section) {
    case app::Section::Messengers:
      p->AddRect(ImVec2(x0, y0 + 0.06f * s), ImVec2(x0 + s, y0 + 0.70f * s), c, 0.26f * s, 0, kStroke);
      p->AddLine(ImVec2(x0 + 0.20f * s, y0 + 0.70f * s), ImVec2(x0 + 0.24f * s, y0 + s), c, kStroke);
      p->AddLine(ImVec2(x0 + 0.24f * s, y0 + s), ImVec2(x0 + 0.42f * s, y0 + 0.70f * s), c, kStroke);
      break;
    case app::Section::Email:
      p->AddRect(ImVec2(x0, y0 + 0.18f * s), ImVec2(x0 + s, y0 + 0.82f * s), c, 0.14f * s, 0, kStroke);
      p->AddLine(ImVec2(x0 + 0.08f * s, y0 + 0.24f * s), ImVec2(cx, y0 + 0.48f * s), c, kStroke);
      p->AddLine(ImVec2(cx, y0 + 0.48f * s), ImVec2(x0 + 0.92f * s, y0 + 0.24f * s), c, kStroke);
      break;
    case app::Section::Websites: {
      // The globe is a circle of radius 0.44 s with an equator line. Its meridian is a rectangle
      // whose rounding equals r, making it an oval. For s = 18, r = 7.92 and half_width is about
      // 3.41.
      const float r = 0.44f * s, half_width = r * 0.86f / 2;
      p->AddCircle(ImVec2(cx, cy), r, c, 32, kStroke);
      p->AddLine(ImVec2(cx - r, cy), ImVec2(cx + r, cy), c, kStroke);
      p->AddRect(ImVec2(cx - half_width, cy - r), ImVec2(cx + half_width, cy + r), c, r, 0, kStroke);
      break;
    }
    case app::Section::Autoresponder:
      p->AddRect(ImVec2(x0, y0 + 0.10f * s), ImVec2(x0 + s, y0 + 0.74f * s), c, 0.28f * s, 0, kStroke);
      // The three dots keep a fixed radius of 1.4 points whatever s is.
      for (const float dx : {-0.22f, 0.0f, 0.22f}) p->AddCircleFilled(ImVec2(cx + dx * s, y0 + 0.42f * s), 1.4f, c, 12);
      break;
    case app::Section::Settings: {
      p->AddCircle(ImVec2(cx, cy), 0.26f * s, c, 24, kStroke);
      // Eight spokes, every pi/4 (45 degrees), run from radius 0.26 s to 0.41 s around the gear's
      // circle.
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        const ImVec2 dir(std::cos(a), std::sin(a));
        p->AddLine(ImVec2(cx + dir.x * 0.26f * s, cy + dir.y * 0.26f * s),
                   ImVec2(cx + dir.x * 0.41f * s, cy + dir.y * 0.41f * s), c, kStroke);
      }
      break;
    }
  }
}

void header(app::OstrelApp& app) {
  // When collapsed, the header is only the centred logo, and clicking it expands the sidebar.
  if (app.sidebar_collapsed) {
    kit::centre_next(34);
    if (logo_button("Развернуть меню")) app.sidebar_collapsed = false;
    return;
  }
  // The start is saved so the collapse button can later be placed from the same origin by a
  // right-to-left layout.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  panels::LeftToRight row(0, 34);
  row.place(ImVec2(34, 34));
  if (logo_button("Свернуть меню")) app.sidebar_collapsed = true;
  row.skip(2);
  const kit::TextStyle name_style{.size = 15, .colour = palette::kDark};
  const kit::TextStyle version_style{.size = 10.5f, .colour = palette::kCaptions};
  const ImVec2 name = kit::text_size("Velisto", name_style);
  const ImVec2 version = kit::text_size("v2.0", version_style);
  // The name-and-version column is as wide as the wider text and as tall as both texts plus the
  // 2-point top offset.
  const ImVec2 column(std::max(name.x, version.x), 2 + name.y + version.y);
  row.place(column);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The Dummy only reserves the column in the layout; the two texts are painted directly at the
  // reserved position.
  ImGui::Dummy(column);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  ImFont* name_font = kit::font_of(name_style);
  painter->AddText(name_font, name_font->FontSize, ImVec2(at.x, at.y + 2), name_style.colour, "Velisto");
  ImFont* version_font = kit::font_of(version_style);
  painter->AddText(version_font, version_font->FontSize, ImVec2(at.x, at.y + 2 + name.y), version_style.colour, "v2.0");

  ImGui::SetCursorScreenPos(start);
  kit::RightToLeft right(0, 34);
  right.place(ImVec2(26, 26));
  // The ##lines suffix keeps this button's id distinct from the visible word. Both this button and
  // the logo collapse the sidebar.
  const bool clicked = ImGui::InvisibleButton("Свернуть##lines", ImVec2(26, 26));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 centre = ImGui::GetItemRectMin() + ImVec2(13, 13);
  const ImU32 colour = hovered ? palette::kAccent : palette::kCaptions;
  // Three 14-point lines at -5, 0 and +5 around the centre of the 26-point square, in the accent
  // colour while hovered.
  for (const float dy : {-5.0f, 0.0f, 5.0f})
    painter->AddLine(ImVec2(centre.x - 7, centre.y + dy), ImVec2(centre.x + 7, centre.y + dy), colour, 1.6f);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (clicked) app.sidebar_collapsed = true;
  // Resetting to the start and adding a 34-point Dummy makes the header take exactly one 34-point
  // row, whatever the two layouts advanced.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(0, 34));
}

void show(app::OstrelApp& app) {
  // The sidebar is 74 points wide collapsed and 232 expanded.
  panels::begin_left("##sidebar", app.sidebar_collapsed ? 74.0f : 232.0f, palette::kPage, {12, 6, 12, 12});
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 16, {10, 10, 12, 12}}, panels::fill_region());
  // The head, 14 points, the separator, 10 points, then the rows 4 points apart.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  header(app);
  ImGui::Dummy(ImVec2(0, 14));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 10));
  ImGui::PopStyleVar();

  // The section rows are spaced 4 points apart vertically.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 4));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  std::optional<app::Section> chosen;
  for (const app::Section section : kSections) {
    const std::string_view title = section_title(section);
    const std::string label(title);
    const float width = ImGui::GetContentRegionAvail().x;
    // Each row spans the full width and is 46 points tall. The title is its id and also its
    // tooltip when collapsed.
    const bool clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(width, 46));
    const bool hovered = ImGui::IsItemHovered();
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const bool current = app.section == section;
    if (current)
      painter->AddRectFilled(rect.Min, rect.Max, palette::kSelected, 11);
    else if (hovered)
      painter->AddRectFilled(rect.Min, rect.Max, palette::kRowHover, 11);
    const ImU32 colour = current ? palette::kAccent : palette::kBody;
    const float mid_y = rect.GetCenter().y;
    if (app.sidebar_collapsed) {
      // When collapsed, the 18-point icon is centred in the row. Otherwise its centre sits 25
      // points from the row's left and the title starts at 46.
      draw_icon(painter, ImVec2(rect.GetCenter().x - 9, mid_y - 9), 18, section, colour);
      if (hovered) ImGui::SetTooltip("%s", label.c_str());
    } else {
      draw_icon(painter, ImVec2(rect.Min.x + 25 - 9, mid_y - 9), 18, section, colour);
      ImFont* f = kit::font_of({.size = 13.5f});
      // The title is centred vertically on the row and rounded to a whole pixel.
      painter->AddText(f, f->FontSize, ImVec2(rect.Min.x + 46, IM_ROUND(mid_y - f->FontSize * 0.5f)), colour,
                       label.c_str());
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked) chosen = section;
  }
  ImGui::PopStyleVar();
  // Applied after the loop, so the highlight moves to the new section on the next frame.
  if (chosen) app.section = *chosen;
  card.end();
  panels::end();
}

}  // namespace sidebar
}  // namespace ostrel::gui::ui
