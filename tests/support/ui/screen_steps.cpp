/*
 * Builds multi-step user actions out of UiDriver input. Text and number entry click or
 * double-click the field, select everything with Ctrl+A, type and press Enter. reveal scrolls a
 * window until an item's rectangle sits inside its clip rectangle. frames_until alternates single
 * frames with waits on the repaint counter, so work done by a background worker reaches the
 * screen.
 */
#include "support/ui/screen_steps.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/processes/wait_until.h"

namespace ostrel::test {

void replace_text(UiDriver& ui, std::string_view label, std::string_view text) {
  // A missing label ends the step here; click has already reported the failure.
  if (!ui.click(label)) return;
  ui.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_Delete);
  ui.type(text);
  ui.press_enter();
}

void type_number(UiDriver& ui, std::string_view label, long long value) {
  if (!ui.double_click(label)) return;
  ui.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.type(std::to_string(value));
  ui.press_enter();
}

void reveal(UiDriver& ui, const char* window, std::string_view label) {
  const auto in_view = [&] {
    const auto item = ui.item(label);
    if (!item) return false;
    // FindWindowByName searches the current context, so the driver's context is made current
    // first.
    ImGui::SetCurrentContext(ui.context());
    const ImGuiWindow* area = ImGui::FindWindowByName(item->window.c_str());
    return area != nullptr && area->InnerClipRect.Contains(ImRect(item->min, item->max));
  };
  // At most 40 wheel steps of one line each, so a list that never scrolls far enough ends the
  // loop.
  for (int i = 0; i < 40 && !in_view(); ++i) {
    ImGui::SetCurrentContext(ui.context());
    const ImGuiWindow* found = ImGui::FindWindowByName(window);
    ASSERT_NE(found, nullptr) << window;
    ui.wheel(-1, found->Rect().GetCenter());
  }
  EXPECT_TRUE(in_view()) << label << " never came into view";
}

bool frames_until(UiDriver& ui, const CountingRepaints& repaints, const std::function<bool()>& done,
                  std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The count is read before the frame, so a repaint requested during the frame still counts as
    // new.
    const int seen = repaints.now;
    ui.frames(1);
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // On timeout, or when no repaint arrives in the time left, the answer is whatever done() says
    // now.
    if (left.count() <= 0 || !wait_until([&] { return repaints.now != seen; }, left)) return done();
  }
  return true;
}

bool journal_has(const gui::app::OstrelApp& app, std::string_view piece) {
  return std::any_of(app.journal.begin(), app.journal.end(),
                     [&](const std::string& line) { return line.find(piece) != std::string::npos; });
}

}  // namespace ostrel::test
