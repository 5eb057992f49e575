/*
 * Builds the application on fakes in a temporary data directory and keeps one driver body. That
 * body pumps the app, draws a viewport-sized main window holding the optional page, then shows the
 * dialog windows. Input helpers find items through the driver's probe, optionally limited to one
 * window and its children. Query helpers read the last frame's toolkit windows and drawn texts,
 * first making the driver's context current where they call the toolkit directly.
 */
#include "support/ui/windows_ui.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/thread_spawner.h"
#include "support/ui/screen_steps.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::test {

namespace {

gui::app::AppServices services_for(AppFakes& fakes, std::shared_ptr<gui::app::RunEngines> engines) {
  gui::app::AppServices services = fakes.services();
  if (engines) {
    // With engines given, runs go on real threads through the system spawner; without them, the
    // fakes' services are used as they are.
    services.threads = std::make_shared<gui::app::SystemThreadSpawner>();
    services.engines = std::move(engines);
  }
  return services;
}

}  // namespace

WindowsUi::WindowsUi(std::shared_ptr<gui::app::RunEngines> engines) : fakes_(dir_ / "data") {
  // The config is written to the data dir before the app is created from the services.
  write_config(fakes_.data_dir, quiet_config());
  app_ = gui::app::OstrelApp::create(services_for(fakes_, std::move(engines)));
  driver_.frame([this] {
    // Pumping first takes in pending messages before anything is drawn in that frame.
    app_->pump(fakes_.ui);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    if (page_) page_(*app_);
    ImGui::End();
    // The dialogs are shown after End, outside the main window.
    gui::ui::windows::show(*app_, fakes_.ui);
  });
}

void WindowsUi::set_page(std::function<void(gui::app::OstrelApp&)> page) {
  page_ = std::move(page);
  // Runs one frame so the next query sees the new page.
  driver_.frames(1);
}

bool WindowsUi::frames_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    driver_.frames(1);
    if (done()) return true;
    // The short sleep gives worker threads time between frames; the condition is checked after
    // every frame, so at least one frame runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

const gui::ui::ProbedItem* WindowsUi::find_in(std::string_view window, std::string_view label) const {
  for (const gui::ui::ProbedItem* item : driver_.probe().find_all(label)) {
    const std::string_view name = item->window;
    // Same rule as drawn_in: the window or a child named window/...; the first match in the
    // probe's order wins.
    if (name == window || (name.starts_with(window) && name.size() > window.size() && name[window.size()] == '/'))
      return item;
  }
  return nullptr;
}

void WindowsUi::click_in(std::string_view window, std::string_view label) {
  const gui::ui::ProbedItem* item = find_in(window, label);
  ASSERT_NE(item, nullptr) << "no item " << label << " in " << window;
  // Clicking by id keeps an item with the same label in another window from being chosen;
  // ASSERT_NE has already returned on a missing item.
  driver_.click(item->id);
}

void WindowsUi::reveal(const char* window, std::string_view label) { test::reveal(driver_, window, label); }

void WindowsUi::scroll_to_end(const char* window) {
  // FindWindowByName looks in the current context, so the driver's context is made current first.
  ImGui::SetCurrentContext(driver_.context());
  const ImGuiWindow* found = ImGui::FindWindowByName(window);
  ASSERT_NE(found, nullptr) << window;
  // Ten wheel steps of five lines each, negative so the content scrolls down, over the window's
  // centre.
  for (int i = 0; i < 10; ++i) driver_.wheel(-5, found->Rect().GetCenter());
}

void WindowsUi::type_text(std::string_view label, std::string_view text) { replace_text(driver_, label, text); }

void WindowsUi::type_number(std::string_view label, long long value) { test::type_number(driver_, label, value); }

bool WindowsUi::window_drawn(const char* name) const {
  ImGui::SetCurrentContext(driver_.context());
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  return window != nullptr && window->Active;
}

std::vector<std::string> WindowsUi::display_order(const std::vector<std::string>& names) const {
  ImGui::SetCurrentContext(driver_.context());
  std::vector<std::string> order;
  // The context's window list runs back to front, so the names kept come out in display order.
  for (const ImGuiWindow* window : driver_.context()->Windows)
    if (window->Active && std::find(names.begin(), names.end(), window->Name) != names.end())
      order.emplace_back(window->Name);
  return order;
}

bool WindowsUi::item_disabled(std::string_view label) const {
  const auto item = driver_.item(label);
  EXPECT_TRUE(item) << "no item " << label;
  return item && item->disabled;
}

bool WindowsUi::item_checked(std::string_view label) const {
  const auto item = driver_.item(label);
  EXPECT_TRUE(item) << "no item " << label;
  return item && item->checked();
}

bool WindowsUi::item_checked_in(std::string_view window, std::string_view label) const {
  const gui::ui::ProbedItem* item = find_in(window, label);
  EXPECT_NE(item, nullptr) << "no item " << label << " in " << window;
  return item != nullptr && item->checked();
}

const DrawnText* WindowsUi::exact_text(std::string_view text) const {
  for (const DrawnText& drawn : driver_.texts())
    if (drawn.text == text) return &drawn;
  return nullptr;
}

bool WindowsUi::text_drawn(std::string_view text) const { return exact_text(text) != nullptr; }

bool WindowsUi::any_text_contains(std::string_view piece) const { return driver_.text(piece).has_value(); }

ImU32 WindowsUi::text_colour(std::string_view text) const {
  const DrawnText* drawn = exact_text(text);
  EXPECT_NE(drawn, nullptr) << "not drawn: " << text;
  return drawn ? drawn->colour : 0;
}

ImRect WindowsUi::text_rect(std::string_view text) const {
  const DrawnText* drawn = exact_text(text);
  EXPECT_NE(drawn, nullptr) << "not drawn: " << text;
  return drawn ? ImRect(drawn->min, drawn->max) : ImRect();
}

}  // namespace ostrel::test
