// A test of the application state built over the fakes in a fresh data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { build_app(); }
  // Writes config.toml and builds the state anew over the same fakes.
  void build_app(const core::AppConfig& config = quiet_config()) {
    write_config(data(), config);
    app_ = fakes_.create();
  }
  std::filesystem::path data() const { return dir_ / "data"; }
  // A complete SMTP account and a letter, so that an e-mail campaign may start.
  void ready_email_letter() {
    auto& c = app_->config;
    c.smtp_host = "smtp.example.com";
    c.smtp_username = "user";
    c.smtp_password = "secret";
    c.smtp_from_email = "sender@example.com";
    app_->email_subject = "Тема";
    app_->email_html = "<p>Текст</p>";
  }

  TempDir dir_;
  AppFakes fakes_{dir_ / "data"};
  std::unique_ptr<gui::app::OstrelApp> app_;
};

}  // namespace ostrel::test
