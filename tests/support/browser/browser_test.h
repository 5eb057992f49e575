// Base fixture of the browser tests: the process's shared Chrome session and page server.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "support/browser/browser_harness.h"
#include "support/servers/page_server.h"

namespace ostrel::test {

class BrowserTest : public ::testing::Test {
 protected:
  static gui::automation::WebDriverSession& session() { return BrowserHarness::get().shared_session(); }
  static PageServer& pages() { return PageServer::shared(); }
  static BrowserHarness& harness() { return BrowserHarness::get(); }

  void SetUp() override { pages().clear(); }

  // Navigates the shared session to a page of the test sites; fails the test on error.
  static void open(std::string_view path) {
    auto r = session().navigate(pages().url(path));
    ASSERT_TRUE(r.ok()) << r.error().full();
  }
};

}  // namespace ostrel::test
