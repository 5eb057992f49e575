// The dialog windows driven headless: the application state on fakes, a full-screen main
// window (with an optional page in it) and the window host, drawn through the UI driver.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace ostrel::test {

class WindowsUi {
 public:
  // With engines given, the runs use them on real threads.
  explicit WindowsUi(std::shared_ptr<gui::app::RunEngines> engines = nullptr);

  gui::app::OstrelApp& app() { return *app_; }
  AppFakes& fakes() { return fakes_; }
  UiDriver& driver() { return driver_; }

  // What the main window holds under the dialogs (nothing by default).
  void set_page(std::function<void(gui::app::OstrelApp&)> page);
  void frames(int n) { driver_.frames(n); }
  // Frames (taking in the workers' messages) until the condition holds; false after 30 s.
  bool frames_until(const std::function<bool()>& done);

  // --- Input ---
  void click(std::string_view label) { driver_.click(label); }
  // The first item of that label inside the window or its children.
  void click_in(std::string_view window, std::string_view label);
  void click_at(ImVec2 pos) { driver_.click_at(pos); }
  // Scrolls the wheel over the window until an item of that label is drawn.
  void reveal(const char* window, std::string_view label);
  void scroll_to_end(const char* window);
  // Replaces a text field's text and leaves it with Enter.
  void type_text(std::string_view label, std::string_view text);
  // Types a number into a drag field (double-click opens its text input).
  void type_number(std::string_view label, long long value);

  // --- What the last frame drew ---
  bool window_drawn(const char* name) const;
  // The drawn ones of the windows, back to front.
  std::vector<std::string> display_order(const std::vector<std::string>& names) const;
  bool item_exists(std::string_view label) const { return driver_.has(label); }
  bool item_disabled(std::string_view label) const;
  bool item_checked(std::string_view label) const;
  bool item_checked_in(std::string_view window, std::string_view label) const;
  // A drawn run of glyphs that is exactly the text.
  bool text_drawn(std::string_view text) const;
  bool any_text_contains(std::string_view piece) const;
  ImU32 text_colour(std::string_view text) const;
  ImRect text_rect(std::string_view text) const;
  bool rect_filled_with(ImU32 colour) const { return !driver_.rects_of(colour).empty(); }

 private:
  const gui::ui::ProbedItem* find_in(std::string_view window, std::string_view label) const;
  const DrawnText* exact_text(std::string_view text) const;

  TempDir dir_;
  AppFakes fakes_;
  std::unique_ptr<gui::app::OstrelApp> app_;
  UiDriver driver_;
  std::function<void(gui::app::OstrelApp&)> page_;
};

}  // namespace ostrel::test
