// The W3C WebDriver client against Debian's chromedriver and Chromium.
#include <gtest/gtest.h>

#include "automation/webdriver/client.h"
#include "automation/webdriver/keys.h"
#include "support/browser/browser_test.h"
#include "support/servers/free_port.h"
#include "support/servers/http_fetch.h"

namespace ostrel::test {
namespace {

using gui::automation::ElementRef;
using gui::automation::Json;
using gui::automation::Locator;

// Each test starts on the /client/ fixture page, using the session that BrowserTest provides.
class WebDriverClientTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    open("/client/");
  }

  // A lookup failure is recorded as a non-fatal failure naming the selector, and an empty
  // ElementRef is returned. The test keeps running, and later calls made with that empty ref fail
  // on their own.
  static ElementRef find(const std::string& css) {
    auto el = session().find_element(Locator::css(css));
    EXPECT_TRUE(el.ok()) << css << ": " << el.error().full();
    return el.ok() ? *el : ElementRef{};
  }
};

TEST_F(WebDriverClientTest, FindsByCssAndXPathInPageAndInsideElements) {
  auto items = session().find_elements(Locator::css("li.item"));
  ASSERT_TRUE(items.ok()) << items.error().full();
  ASSERT_EQ(items->size(), 3u);

  auto by_xpath = session().find_element(Locator::xpath("//li[@data-n='2']"));
  ASSERT_TRUE(by_xpath.ok()) << by_xpath.error().full();
  EXPECT_EQ(session().element_text(*by_xpath).value_or(""), "два");

  auto none = session().find_elements(Locator::css(".absent"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  const ElementRef card1 = find("#card1");
  const ElementRef card2 = find("#card2");
  auto seller = session().find_element_from(card1, Locator::css("a.seller"));
  ASSERT_TRUE(seller.ok()) << seller.error().full();
  EXPECT_EQ(session().element_text(*seller).value_or(""), "Продавец");
  // card2 has no a.seller, so the scoped single lookup fails with the driver's "no such element"
  // code in the display text, unlike the plural search above, which returns an empty list.
  auto missing = session().find_element_from(card2, Locator::css("a.seller"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().display().find("no such element"), std::string::npos) << missing.error().display();

  // The leading dot makes the XPath relative to card2; "//span" would search the whole document
  // instead.
  auto prices = session().find_elements_from(card2, Locator::xpath(".//span"));
  ASSERT_TRUE(prices.ok()) << prices.error().full();
  ASSERT_EQ(prices->size(), 1u);
  EXPECT_EQ(session().element_text((*prices)[0]).value_or(""), "200");
}

TEST_F(WebDriverClientTest, DriverErrorsKeepTheirCodeAndMessage) {
  // "li[[" is not valid CSS. The check against position 0 requires the display text to begin with
  // the driver's "invalid selector" code.
  auto invalid = session().find_element(Locator::css("li[["));
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().display().rfind("invalid selector", 0), 0u) << invalid.error().display();

  // #covered is overlaid by another element, so the click is refused and no "pressed" event
  // reaches the page.
  auto covered = session().click(find("#covered"));
  ASSERT_FALSE(covered.ok());
  EXPECT_NE(covered.error().display().find("element click intercepted"), std::string::npos)
      << covered.error().display();
  EXPECT_TRUE(pages().events_named("pressed").empty());

  // An id the driver never issued still gives an error with some display text; its exact code is
  // not checked.
  auto stale = session().element_text(ElementRef{"no-such-id"});
  ASSERT_FALSE(stale.ok());
  EXPECT_FALSE(stale.error().display().empty());
}

TEST_F(WebDriverClientTest, ReadsTextAttributesAndProperties) {
  EXPECT_EQ(session().element_text(find("#title")).value_or(""), "Привет, мир");
  const ElementRef seller = find("a.seller");
  // The attribute returns href as written in the page, while the property returns the absolute URL
  // resolved against the page server's origin.
  auto raw = session().element_attribute(seller, "href");
  ASSERT_TRUE(raw.ok()) << raw.error().full();
  EXPECT_EQ(raw->value_or(""), "/user/Abc/");
  auto absolute = session().element_property(seller, "href");
  ASSERT_TRUE(absolute.ok()) << absolute.error().full();
  EXPECT_EQ(absolute->get<std::string>(), pages().url("/user/Abc/"));
  // A missing attribute is a success holding an empty optional, not an error.
  auto absent = session().element_attribute(seller, "data-nothing");
  ASSERT_TRUE(absent.ok()) << absent.error().full();
  EXPECT_FALSE(absent->has_value());
  EXPECT_EQ(session().current_url().value_or(""), pages().url("/client/"));
}

TEST_F(WebDriverClientTest, ClicksAndTypesKeysChordsAndFilePaths) {
  const ElementRef press = find("#press");
  ASSERT_TRUE(session().click(press).ok());
  auto pressed = pages().wait_events("pressed", 1);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0]["button"], "press");

  const ElementRef field = find("#field");
  // Cyrillic text and an emoji outside the Basic Multilingual Plane check that send_keys passes
  // text through unchanged.
  ASSERT_TRUE(session().send_keys(field, "Съешь ещё 🎉").ok());
  EXPECT_EQ(session().element_property(field, "value").value_or(gui::automation::AnswerJson()).get<std::string>(),
            "Съешь ещё 🎉");
  // Select-all followed by Delete, sent as two separate calls, leaves the field empty.
  ASSERT_TRUE(session().send_keys(field, gui::automation::keys::kSelectAll).ok());
  ASSERT_TRUE(session().send_keys(field, gui::automation::keys::kDelete).ok());
  EXPECT_EQ(session().element_property(field, "value").value_or(gui::automation::AnswerJson()).get<std::string>(), "");

  const auto file = harness().write_shared_file("письмо.txt", "содержимое");
  // Sending a local path to a file input uploads that file; the page reports the name and contents
  // it read.
  ASSERT_TRUE(session().send_keys(find("#upload"), file.string()).ok());
  auto uploaded = pages().wait_events("uploaded", 1);
  ASSERT_EQ(uploaded.size(), 1u);
  EXPECT_EQ(uploaded[0]["name"], "письмо.txt");
  EXPECT_EQ(uploaded[0]["text"], "содержимое");
}

TEST_F(WebDriverClientTest, ExecutesScriptsWithStringAndElementArguments) {
  // The quoted string and the element reference arrive in the page as a plain string and as a DOM
  // node whose id is readable.
  auto sum =
      session().execute_script("return arguments[0] + '|' + arguments[1].id;",
                               Json::array({"текст \"в кавычках\"", gui::automation::element_arg(find("#card1"))}));
  ASSERT_TRUE(sum.ok()) << sum.error().full();
  EXPECT_EQ(sum->get<std::string>(), "текст \"в кавычках\"|card1");

  auto element = session().execute_script("return document.getElementById('title');", Json::array());
  ASSERT_TRUE(element.ok()) << element.error().full();
  // A returned DOM element comes back as an object keyed by kElementKey that holds its id.
  // Wrapping that id in an ElementRef makes it usable in later commands.
  ASSERT_TRUE(element->contains(std::string(gui::automation::kElementKey)));
  const ElementRef title{(*element)[std::string(gui::automation::kElementKey)].get<std::string>()};
  EXPECT_EQ(session().element_text(title).value_or(""), "Привет, мир");

  // A script exception becomes an error carrying the driver's "javascript error" code.
  auto thrown = session().execute_script("throw new Error('сбой');", Json::array());
  ASSERT_FALSE(thrown.ok());
  EXPECT_NE(thrown.error().display().find("javascript error"), std::string::npos) << thrown.error().display();
}

TEST_F(WebDriverClientTest, PerformsPointerMovesAndKeyPresses) {
  const ElementRef far = find("#far");
  // #far is scrolled into view first because a W3C pointer move has to land inside the viewport.
  ASSERT_TRUE(session()
                  .execute_script("arguments[0].scrollIntoView({block: 'center'});",
                                  Json::array({gui::automation::element_arg(far)}))
                  .ok());
  auto moved = session().perform_actions(gui::automation::pointer_move_to(far));
  ASSERT_TRUE(moved.ok()) << moved.error().full();
  EXPECT_EQ(pages().wait_events("hovered", 1).size(), 1u);

  auto pressed = session().perform_actions(gui::automation::key_presses(gui::automation::keys::kEscape));
  ASSERT_TRUE(pressed.ok()) << pressed.error().full();
  auto keys = pages().wait_events("key", 1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]["key"], "Escape");
  // Releasing the actions clears any input state the key press left in the driver.
  EXPECT_TRUE(session().release_actions().ok());
}

TEST(WebDriverClientSessionTest, QuitEndsTheSessionAndDestructionDeletesIt) {
  auto& h = BrowserHarness::get();
  // Counts sessions through the driver's own /sessions listing, so the checks see the driver's
  // state rather than the client's.
  auto count_sessions = [&] {
    const HttpReply r = http_fetch("GET", h.driver_url() + "/sessions");
    return Json::parse(r.body)["value"].size();
  };
  const size_t before = count_sessions();
  {
    auto session = h.open_session();
    EXPECT_FALSE(session->id().empty());
    EXPECT_EQ(session->capabilities()["browserName"], "chrome");
    EXPECT_EQ(count_sessions(), before + 1);
    // quit deletes the session at once. A second quit still succeeds, but any later command fails
    // because the session is gone.
    ASSERT_TRUE(session->quit().ok());
    EXPECT_EQ(count_sessions(), before);
    EXPECT_TRUE(session->quit().ok());
    auto after = session->navigate("about:blank");
    ASSERT_FALSE(after.ok());
  }
  {
    // Leaving scope without calling quit still deletes the session, as the count after the block
    // shows.
    auto dropped = h.open_session();
    EXPECT_EQ(count_sessions(), before + 1);
  }
  EXPECT_EQ(count_sessions(), before);
}

TEST(WebDriverClientSessionTest, TransportFailuresNameTheRequest) {
  // No server listens on this port, so the connection is refused and the error text starts with
  // the method and full URL of New Session.
  const std::uint16_t port = free_port();
  auto refused = gui::automation::new_webdriver_session("http://127.0.0.1:" + std::to_string(port), Json::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error().display().rfind("WebDriver POST http://127.0.0.1:" + std::to_string(port) + "/session: ", 0), 0u)
      << refused.error().display();

  // A base URL with a path: the commands go below it (the page server answers 404).
  auto below = gui::automation::new_webdriver_session(PageServer::shared().url("/wd/hub/"), Json::object());
  ASSERT_FALSE(below.ok());
  // The 404 comes from the page server. The error names the joined URL, which shows that the base
  // path is kept and "session" is appended after its trailing slash.
  EXPECT_EQ(below.error().display(),
            "WebDriver POST " + PageServer::shared().url("/wd/hub/session") + ": HTTP 404: not found");
}

}  // namespace
}  // namespace ostrel::test
