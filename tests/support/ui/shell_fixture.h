// The application state with fakes, drawn headless frame by frame through draw_frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace ostrel::test {

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : fakes_(dir_.path()) {
    write_config(dir_.path(), quiet_config());
    app_ = fakes_.create();
  }

  gui::app::OstrelApp& app() { return *app_; }
  AppFakes& fakes() { return fakes_; }
  UiDriver& ui() { return ui_; }
  // One frame of the whole window (the body the driver repeats for input).
  void draw() { ui_.frame(*app_, fakes_.ui); }

  TempDir dir_;
  AppFakes fakes_;
  std::unique_ptr<gui::app::OstrelApp> app_;
  UiDriver ui_;
};

}  // namespace ostrel::test
