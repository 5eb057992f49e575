// The Avito loop against an in-process stand-in for the site: the cards of its pages, and one run
// with its data folder, pacing, draws and journal.
#pragma once

#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/avito_steps.h"
#include "automation/run_loops.h"
#include "automation/webdriver/keys.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/runs/scripted_random.h"

namespace ostrel::test::avito_run {

using gui::automation::ElementRef;
using gui::automation::Json;
using gui::automation::Locator;
using Lines = std::vector<std::string>;

// One listing card of the stand-in page.
struct Card {
  std::optional<std::string> seller;   // href of the seller link; none: no seller link
  std::optional<std::string> listing;  // href of the first link; none: no link at all
  bool button = true;                  // a write button shows on hover
  bool box = true;                     // the dialog holds a message box
  bool send = true;                    // the dialog holds a send button
  bool hover_fails = false;
  bool send_click_fails = false;
  bool send_answer_lost = false;  // the send click acts, its answer is a renderer time-out
  bool box_unreadable = false;    // the box's value cannot be read (the renderer hangs)
};

inline Card seller(std::string name, int item) {
  return Card{"/user/" + name, "/moskva/divany/item_" + std::to_string(item)};
}

// What the page received: the card's listing (or its index) and the text.
struct Delivery {
  std::string card;
  std::string text;
  std::string via;
  bool operator==(const Delivery&) const = default;
};

inline void PrintTo(const Delivery& d, std::ostream* os) { *os << d.card << " <- " << d.text << " (" << d.via << ")"; }

inline const gui::automation::SelectorFile& selectors() {
  static const gui::automation::SelectorFile file = [] {
    auto loaded = gui::automation::decode_selectors(gui::automation::default_selectors_document());
    if (!loaded.ok()) throw std::runtime_error(loaded.error().full());
    return *loaded;
  }();
  return file;
}

// The Avito site as the loop sees it through WebDriver, answering the first selector of each
// entry. Elements are named "kind:page:index".
class FakeAvito final : public gui::automation::WebDriverSession {
 public:
  std::vector<std::vector<Card>> pages;  // page N of the category is pages[N-1]
  int login_after = 0;                   // the marker shows after this many failed checks
  std::set<int> check_pages;             // pages that show the check page
  std::optional<int> unreachable_page;   // navigation to this page fails
  bool category_unreachable = false;

  std::vector<std::string> navigated;
  std::vector<Delivery> delivered;
  std::function<void(const Delivery&)> on_deliver;  // runs as each message reaches the page
  int escapes = 0;
  int login_checks = 0;

  const std::string& id() const override { return id_; }
  const gui::automation::AnswerJson& capabilities() const override { return caps_; }

  core::Status navigate(std::string_view url) override {
    navigated.emplace_back(url);
    const int p = page_of(url);
    if ((navigated.size() == 1 && category_unreachable) || (unreachable_page && p == *unreachable_page))
      return core::make_error("unknown error: net::ERR_CONNECTION_REFUSED");
    page_ = p;
    hovered_.reset();
    dialog_.reset();
    return {};
  }
  core::Result<std::string> current_url() override { return navigated.empty() ? "" : navigated.back(); }

  core::Result<ElementRef> find_element(const Locator& l) override {
    const auto& s = selectors();
    if (l.value == s.avito_logged_in.front()) {
      if (login_checks++ >= login_after) return ElementRef{"user-menu"};
    } else if (l.value == s.avito_captcha.front()) {
      if (check_pages.count(page_)) return ElementRef{"firewall"};
    }
    return none();
  }
  core::Result<std::vector<ElementRef>> find_elements(const Locator& l) override {
    const auto& s = selectors();
    std::vector<ElementRef> out;
    if (l.value == s.avito_listing_card.front()) {
      if (!check_pages.count(page_))
        for (size_t i = 0; i < cards().size(); ++i) out.push_back(name("card", i));
    } else if (dialog_ && l.value == s.avito_message_box.front()) {
      if (cards()[*dialog_].box) out.push_back(name("box", *dialog_));
    } else if (dialog_ && l.value == s.avito_send.front()) {
      if (cards()[*dialog_].send) out.push_back(name("send", *dialog_));
    }
    return out;
  }
  core::Result<ElementRef> find_element_from(const ElementRef& parent, const Locator& l) override {
    const auto& s = selectors();
    const size_t i = index_of(parent);
    const Card& c = cards().at(i);
    if (l.value == s.avito_seller_key.front() && c.seller) return name("seller", i);
    if (l.value == "a[href]" && c.listing) return name("listing", i);
    if (l.value == s.avito_write_button.front() && c.button && hovered_ == i) return name("button", i);
    return none();
  }
  core::Result<std::vector<ElementRef>> find_elements_from(const ElementRef&, const Locator&) override {
    return std::vector<ElementRef>{};
  }

  core::Status click(const ElementRef& e) override {
    const size_t i = index_of(e);
    if (kind_of(e) == "button") {
      dialog_ = i;
      box_text_.clear();
    } else if (kind_of(e) == "send") {
      if (cards()[i].send_click_fails) return core::make_error("element click intercepted");
      deliver("button");
      if (cards()[i].send_answer_lost)
        return core::make_error("timeout: Timed out receiving message from renderer: 10.000");
    }
    return {};
  }
  core::Status send_keys(const ElementRef& e, std::string_view text) override {
    if (kind_of(e) != "box") return {};
    if (text == gui::automation::keys::kDelete) box_text_.clear();
    if (text == gui::automation::keys::kEnter) deliver("enter");
    return {};
  }
  core::Result<std::string> element_text(const ElementRef&) override { return std::string(); }
  core::Result<std::optional<std::string>> element_attribute(const ElementRef& e, std::string_view attr) override {
    const Card& c = cards().at(index_of(e));
    if (attr != "href") return std::optional<std::string>{};
    if (kind_of(e) == "seller") return c.seller;
    if (kind_of(e) == "listing") return c.listing;
    return std::optional<std::string>{};
  }
  core::Result<gui::automation::AnswerJson> element_property(const ElementRef& e, std::string_view name) override {
    if (kind_of(e) != "box" || name != "value") return gui::automation::AnswerJson();
    if (cards().at(index_of(e)).box_unreadable)
      return core::make_error("timeout: Timed out receiving message from renderer: 10.000");
    return gui::automation::AnswerJson(box_text_);
  }

  core::Result<gui::automation::AnswerJson> execute_script(std::string_view script, const Json& args) override {
    if (script.find("insertText") != std::string_view::npos) box_text_ += args.at(0).get<std::string>();
    return gui::automation::AnswerJson();
  }
  core::Status perform_actions(const Json& sources) override {
    const Json& source = sources.at(0);
    if (source.at("type") == "pointer") {
      const ElementRef target{
          source.at("actions").at(0).at("origin").at(std::string(gui::automation::kElementKey)).get<std::string>()};
      const size_t i = index_of(target);
      if (cards()[i].hover_fails) return core::make_error("move target out of bounds");
      hovered_ = i;
    } else if (source.at("actions").at(0).at("value") == std::string(gui::automation::keys::kEscape)) {
      ++escapes;
      dialog_.reset();
    }
    return {};
  }
  core::Status release_actions() override { return {}; }
  core::Status quit() override { return {}; }

 private:
  static int page_of(std::string_view url) {
    const size_t at = url.find("p=");
    if (at == std::string_view::npos || (at > 0 && url[at - 1] != '?' && url[at - 1] != '&')) return 1;
    return std::stoi(std::string(url.substr(at + 2)));
  }
  static core::Error none() { return core::make_error("no such element: Unable to locate element"); }
  const std::vector<Card>& cards() const {
    static const std::vector<Card> empty;
    return page_ >= 1 && page_ <= static_cast<int>(pages.size()) ? pages[page_ - 1] : empty;
  }
  ElementRef name(std::string_view kind, size_t i) const { return ElementRef{fmt::format("{}:{}:{}", kind, page_, i)}; }
  static std::string kind_of(const ElementRef& e) { return e.id.substr(0, e.id.find(':')); }
  static size_t index_of(const ElementRef& e) { return std::stoul(e.id.substr(e.id.rfind(':') + 1)); }
  void deliver(std::string via) {
    const Card& c = cards()[*dialog_];
    delivered.push_back({c.listing.value_or(fmt::format("#{}:{}", page_, *dialog_)), box_text_, std::move(via)});
    box_text_.clear();
    if (on_deliver) on_deliver(delivered.back());
  }

  std::string id_ = "fake-avito";
  gui::automation::AnswerJson caps_ = gui::automation::AnswerJson::object();
  int page_ = 1;
  std::optional<size_t> hovered_;
  std::optional<size_t> dialog_;
  std::string box_text_;
};

inline const std::string kCategory = "https://avito.test/moskva/divany?q=divan";
inline const std::string kLoggedIn = "Авито: вы авторизованы — сессия сохранена, начинаем.";

// One run of the loop over a FakeAvito.
struct LoopRun {
  FakeAvito site;
  gui::automation::AvitoParams params;
  FastPacing pacing;
  ScriptedRandom random;
  RunJournal journal;
  TempDir data;
  std::atomic<bool> stop{false}, pause{false};

  LoopRun() {
    params.category_url = kCategory;
    params.message = "Здравствуйте";
    pacing.set_local_time(core::LocalTime{2026, 12, 15, 9, 5, 7});
  }

  gui::automation::AvitoResult go() {
    gui::automation::RunDependencies env;
    env.pacing = &pacing;
    env.random = &random;
    gui::automation::JournalSink sink = journal.sink();
    const std::string stamp = "15_12_2026_09_05_";
    // The folders made as the entry point makes them; one in the way is left to the loop's writes.
    auto made = core::make_run_files(data.path(), core::RunKind::Avito, stamp);
    const core::RunFiles files = made.ok() ? *made : core::run_files(data.path(), core::RunKind::Avito, stamp);
    const gui::automation::RunContext run{stop, pause, sink, data.path(), stamp, env, files};
    return gui::automation::avito_loop(params, site, run);
  }
  std::filesystem::path reject_file() const { return data / "Reject/Отказы_avito_15_12_2026_09_05_.txt"; }
  // The journal after the login line.
  Lines after_login() const {
    Lines out = journal.lines;
    if (!out.empty() && out.front() == kLoggedIn) out.erase(out.begin());
    return out;
  }
};

}  // namespace ostrel::test::avito_run
