// Avito runs end to end: the product's run entry and loop in Chromium over the fake category
// pages, with the ledger written from the run's links as the application does it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "automation/run_entry.h"
#include "automation/send_press.h"
#include "core/avito.h"
#include "core/daily.h"
#include "core/file_io.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/runs/scripted_random.h"
#include "support/servers/driver_proxy.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

using Lines = std::vector<std::string>;

// The journal line written while the run waits for the user to log in; it can repeat any number of
// times, and after_login drops every copy.
const std::string kLoginPrompt =
    "Войдите в Авито в открывшемся браузере и подождите — как только авторизуетесь, рассылка начнётся автоматически…";
// The journal line written once the session is logged in; after_login requires it right after the
// prompts, or the test fails.
const std::string kLoggedIn = "Авито: вы авторизованы — сессия сохранена, начинаем.";
// kNoButton and kNoBox are the comments a card gets when its write button or its message box is
// not found; such cards are written to the reject file, unlike skipped ones.
const std::string kNoButton = "кнопка «Написать» не найдена (наведение/селектор)";
const std::string kNoBox = "поле ввода сообщения не появилось";
// The stamp passed to run_avito; it also forms the reject file name in reject_file, so both must
// use this same value.
const std::string kStamp = "15_12_2026_09_05_";

class AvitoLoopBrowserTest : public ::testing::Test {
 protected:
  // One page server for the whole test binary, built on first use as a function-local static;
  // SetUp clears its events and config so no test sees another's state.
  static PageServer& site() {
    static PageServer server(test_site_dir("avito"));
    return server;
  }

  void SetUp() override {
    site().clear();
    site().clear_config();
    // The pinned local time is why every record carries "09:05:07" and why the daily counter is
    // read for the matching day string.
    pacing_.set_local_time(core::LocalTime{2026, 12, 15, 9, 5, 7});
  }

  // One run through run_avito in a fresh browser session (so logged out at first).
  gui::automation::AvitoResult run(gui::automation::AvitoParams params, ScriptedRandom& random,
                                   const DriverProxy* proxy = nullptr) {
    // With a proxy, the run reaches the driver through it so the proxy can inject faults;
    // otherwise it talks straight to the harness's driver.
    params.webdriver_url = proxy ? proxy->url() : BrowserHarness::get().driver_url();
    gui::automation::RunDependencies env;
    env.pacing = &pacing_;
    env.random = &random;
    // Cleared before each run, so after_login and the second run in the first test see only that
    // run's lines.
    journal_.lines.clear();
    // stop_ and pause_ are never set by these tests, so each run ends on its own: no more cards,
    // or the message limit.
    return gui::automation::run_avito(journal_.sink(), params, stop_, pause_, data_.path(), kStamp, env);
  }

  // The journal from the login line on; every line before it must be the login prompt.
  Lines after_login() const {
    Lines out = journal_.lines;
    // The first two lines are dropped unchecked; the number of prompt lines after them depends on
    // how long the page's login_delay_ms keeps it logged out.
    out.erase(out.begin(), out.begin() + 2);  // the session lines
    while (!out.empty() && out.front() == kLoginPrompt) out.erase(out.begin());
    EXPECT_FALSE(out.empty());
    if (!out.empty() && out.front() == kLoggedIn)
      out.erase(out.begin());
    else
      ADD_FAILURE() << "no login line";
    return out;
  }

  std::filesystem::path reject_file() const { return data_ / "Reject" / ("Отказы_avito_" + kStamp + ".txt"); }

  // (listing, seller, text, via) of each message the page sent.
  static std::vector<Lines> sent() {
    std::vector<Lines> out;
    // A null listing or seller is shown as "-", so a card without links compares as "-" here while
    // its record holds an empty string.
    for (const auto& e : site().site_events("sent"))
      out.push_back({e["listing"].is_null() ? "-" : e["listing"].get<std::string>(),
                     e["seller"].is_null() ? "-" : e["seller"].get<std::string>(), e["text"].get<std::string>(),
                     e["via"].get<std::string>()});
    return out;
  }

  FastPacing pacing_{10};  // the page's own delays are real time: waits run a tenth of their length
  RunJournal journal_;
  TempDir data_;
  std::atomic<bool> stop_{false}, pause_{false};
};

// Builds an expected record: the sent flag is true only for the exact "Отправлено" comment, and
// the time is the one pinned in SetUp.
core::AvitoRecord record(std::string listing, std::string seller, std::string comment) {
  const bool sent = comment == "Отправлено";
  return core::AvitoRecord{std::move(listing), std::move(seller), std::move(comment), "09:05:07", sent};
}

std::string page_line(int page, int cards) { return fmt::format("Страница {}: найдено объявлений — {}", page, cards); }
// Without a limit both numbers are the same, so "[n/n]". The number is one more than the messages
// sent so far and does not advance on a failed card: page 2's two failures both print progress(5).
std::string progress(int n) { return fmt::format("[{}/{}] пишем продавцу…", n, n); }

TEST_F(AvitoLoopBrowserTest, DefaultCategoryThenASecondRunFromTheLedger) {
  gui::automation::AvitoParams params;
  // login_delay_ms keeps the fresh session logged out for a moment, so the run has to wait and
  // print the login prompt.
  params.category_url = site().url("/catalog?login_delay_ms=300");
  params.message = "Здравствуйте! {Диван|Кресло} ещё продаётся?";
  params.dedup = true;
  // The ledger file does not exist yet; it is seeded with known_seller in memory only, so that
  // seller's card on page 2 is skipped.
  core::ContactedLedger ledger = core::ContactedLedger::load(data_ / "Avito" / "contacted.json");
  ledger.keys = {"/user/known_seller"};
  params.contacted = ledger.snapshot();
  // The values alternate 0 and 1, so the sent messages alternate "Диван" and "Кресло" from the
  // {…|…} choice, as the expected list shows.
  ScriptedRandom random({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0});

  auto result = run(params, random);
  ASSERT_TRUE(result.ok()) << result.error().full();
  const std::string sofa = "Здравствуйте! Диван ещё продаётся?", chair = "Здравствуйте! Кресло ещё продаётся?";
  // The fourth card of page 1 has neither a listing nor a seller link, yet it is still written;
  // alice and known_seller on page 2 do not appear because dedup skips them.
  EXPECT_EQ(sent(), (std::vector<Lines>{
                        {"/moskva/divany/item_1_1", "/user/alice", sofa, "button"},
                        {"/moskva/divany/item_1_2", "/brands/Mebel_Plus/", chair, "button"},
                        {"/moskva/divany/item_1_3", "-", sofa, "button"},
                        {"-", "-", chair, "button"},
                        {"/moskva/divany/item_3_1", "/user/bob", sofa, "button"},
                        {"/moskva/divany/item_3_2", "/user/carol", chair, "button"},
                        {"/moskva/divany/item_3_3", "/user/dave", sofa, "button"},
                        {"/moskva/divany/item_3_4", "/user/erin", chair, "button"},
                        {"/moskva/divany/item_3_5", "/user/frank", sofa, "enter"},
                    }));
  // Records cover every card, including the skips and failures that sent() never sees; alice is
  // skipped on page 2 because she was written earlier in the same run.
  EXPECT_EQ(result.records, (std::vector<core::AvitoRecord>{
                                record("/moskva/divany/item_1_1", "/user/alice", "Отправлено"),
                                record("/moskva/divany/item_1_2", "/brands/Mebel_Plus/", "Отправлено"),
                                record("/moskva/divany/item_1_3", "", "Отправлено"),
                                record("", "", "Отправлено"),
                                record("/moskva/divany/item_2_1", "/user/alice", "Пропущен — уже писали"),
                                record("/moskva/divany/item_2_2", "/user/known_seller", "Пропущен — уже писали"),
                                record("/moskva/divany/item_2_3", "/user/seller_2_3", kNoButton),
                                record("/moskva/divany/item_2_4", "/user/seller_2_4", kNoBox),
                                record("/moskva/divany/item_3_1", "/user/bob", "Отправлено"),
                                record("/moskva/divany/item_3_2", "/user/carol", "Отправлено"),
                                record("/moskva/divany/item_3_3", "/user/dave", "Отправлено"),
                                record("/moskva/divany/item_3_4", "/user/erin", "Отправлено"),
                                record("/moskva/divany/item_3_5", "/user/frank", "Отправлено"),
                            }));
  // The key is the seller link when there is one, otherwise the listing link (item_1_3); the card
  // with neither adds no key, and repeated or skipped sellers add none.
  const Lines new_keys{"/user/alice", "/brands/Mebel_Plus/", "/moskva/divany/item_1_3",
                       "/user/bob",   "/user/carol",         "/user/dave",
                       "/user/erin",  "/user/frank"};
  EXPECT_EQ(result.new_keys, new_keys);
  // Trace: page 1 prints 1–4 and sends four. Page 2's two skips print nothing, and its two
  // failures print 5 and 5. Page 3 prints 5–9, and an empty page 4 ends the run.
  EXPECT_EQ(after_login(),
            (Lines{page_line(1, 4), progress(1), progress(2), progress(3), progress(4), page_line(2, 4), progress(5),
                   progress(5), page_line(3, 5), progress(5), progress(6), progress(7), progress(8), progress(9),
                   "Страница 4: объявления не найдены — рассылка завершена.", "Готово. Отправлено сообщений: 9."}));
  size_t escaped = 0;
  // Nine closes by Escape, one for each of the nine sent cards.
  for (const auto& e : site().site_events("dialog_close")) escaped += e["reason"] == "escape";
  EXPECT_EQ(escaped, 9u) << "every written card's window is closed by Escape";
  // Only the two failures go to the reject file, each as "time , listing , comment"; skipped cards
  // are not rejects.
  EXPECT_EQ(read_all(reject_file()), "09:05:07 , /moskva/divany/item_2_3 , " + kNoButton +
                                         "\n09:05:07 , /moskva/divany/item_2_4 , " + kNoBox + "\n");

  // Creates the ledger's folder before extend_and_save writes the file inside it.
  ASSERT_TRUE(core::make_directories(data_ / "Avito").ok());
  ledger.extend_and_save(result.new_keys);
  // The page's paths are the site's links, one key whatever their spelling.
  const std::set<std::string> keys{"https://avito.ru/brands/mebel_plus", "https://avito.ru/moskva/divany/item_1_3",
                                   "https://avito.ru/user/alice",        "https://avito.ru/user/bob",
                                   "https://avito.ru/user/carol",        "https://avito.ru/user/dave",
                                   "https://avito.ru/user/erin",         "https://avito.ru/user/frank",
                                   "https://avito.ru/user/known_seller"};
  EXPECT_EQ(core::ContactedLedger::load(ledger.path).keys, keys);

  // The next run skips every seller of the ledger: only the card without links is written again.
  site().clear();
  params.contacted = core::ContactedLedger::load(ledger.path).snapshot();
  // One value, because only one message is expected.
  ScriptedRandom again({0});
  auto second = run(params, again);
  ASSERT_TRUE(second.ok()) << second.error().full();
  EXPECT_EQ(sent(), (std::vector<Lines>{{"-", "-", sofa, "button"}}));
  EXPECT_TRUE(second.new_keys.empty());
  size_t skipped = 0;
  for (const auto& r : second.records) skipped += r.comment == "Пропущен — уже писали";
  // Thirteen records minus the linkless card, which is written again, and the two page 2 failures,
  // which fail again, leaves ten skips.
  EXPECT_EQ(skipped, 10u);
  EXPECT_EQ(second.records.size(), 13u);
}

TEST_F(AvitoLoopBrowserTest, CheckPageOtherMarkupAndTheMessageLimit) {
  gui::automation::AvitoParams params;
  // One card per page over ten pages, with a different card markup and a check page; the journal
  // shows it before page 2. firewall_clear_on_config lets the set_config call in the hook remove
  // it.
  params.category_url = site().url(
      "/catalog?login_delay_ms=300&pages=10&per_page=1&card_markup=itemtype&firewall=2"
      "&firewall_clear_on_config=1");
  params.message = "Добрый день";
  // With a limit of 3, the run still lists page 4's card and then stops with the limit line
  // without writing it.
  params.msg_limit = 3;
  ScriptedRandom random;
  // The check page stays until the program has seen it and waits; then it goes away, as when the
  // user confirms it by hand during the 20 s.
  bool cleared = false;
  // The hook sees every pacing sleep and reacts only to the 20 s check wait. It opens the check
  // and blocks up to 30 s of real time for the page to report clearance, so the run resumes on a
  // cleared page.
  pacing_.on_sleep = [&](std::chrono::milliseconds d) {
    if (d != std::chrono::seconds(20)) return;
    site().set_config({{"firewall_open", true}});
    cleared = site().wait_site_events("firewall_cleared", 1, std::chrono::seconds(30)).size() == 1;
  };

  auto result = run(params, random);
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(after_login(),
            (Lines{page_line(1, 1), "[1/3] пишем продавцу…",
                   "Похоже, Авито показал проверку — подтвердите её вручную в браузере. Ждём 20 с…", page_line(2, 1),
                   "[2/3] пишем продавцу…", page_line(3, 1), "[3/3] пишем продавцу…", page_line(4, 1),
                   "Достигнут лимит сообщений (3) — стоп.", "Готово. Отправлено сообщений: 3."}));
  EXPECT_EQ(sent(), (std::vector<Lines>{{"/moskva/divany/item_1_1", "/user/seller_1_1", "Добрый день", "button"},
                                        {"/moskva/divany/item_2_1", "/user/seller_2_1", "Добрый день", "button"},
                                        {"/moskva/divany/item_3_1", "/user/seller_3_1", "Добрый день", "button"}}));
  EXPECT_EQ(result.new_keys, (Lines{"/user/seller_1_1", "/user/seller_2_1", "/user/seller_3_1"}));
  // No card failed, so no reject file is created at all.
  EXPECT_FALSE(std::filesystem::exists(reject_file()));
  EXPECT_TRUE(cleared) << "the check page did not go away within 30 s of the test's word";
  // Exactly one clearance, so the check page was shown once.
  EXPECT_EQ(site().site_events("firewall_cleared").size(), 1u);
}

TEST_F(AvitoLoopBrowserTest, LateButtonAndLateBoxAreWaitedFor) {
  gui::automation::AvitoParams params;
  // Sellers x, y, x. The first card's button appears after 150 ms and the second card's box after
  // 300 ms, so the run must keep waiting for them instead of failing.
  params.category_url =
      site().url("/catalog?login_delay_ms=300&layout=slowbtn:x,slowbox:y,ok:x&btn_delay_ms=150&box_delay_ms=300");
  params.message = "Добрый день";
  // With dedup, the third card's seller x is skipped as already written in this run.
  params.dedup = true;
  ScriptedRandom random;

  auto result = run(params, random);
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(sent(), (std::vector<Lines>{{"/moskva/divany/item_1_1", "/user/x", "Добрый день", "button"},
                                        {"/moskva/divany/item_1_2", "/user/y", "Добрый день", "button"}}));
  EXPECT_EQ(result.new_keys, (Lines{"/user/x", "/user/y"}));
  ASSERT_EQ(result.records.size(), 3u);
  EXPECT_EQ(result.records[2], record("/moskva/divany/item_1_3", "/user/x", "Пропущен — уже писали"));
}

// A card without a write button among cards that all show theirs: the others' buttons belong
// to their sellers, so this card fails; a floating button its own hover opened is still taken.
TEST_F(AvitoLoopBrowserTest, ACardWithoutButtonNeverTakesAnotherCardsButton) {
  gui::automation::AvitoParams params;
  // Layout kinds: a visible button, no button, a visible button, and a button that appears outside
  // the card after hovering it.
  params.category_url = site().url("/catalog?login_delay_ms=300&layout=shown:anna,nobtn:boris,shown:vera,outbtn:gleb");
  params.message = "Добрый день";
  ScriptedRandom random;

  auto result = run(params, random);
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(sent(), (std::vector<Lines>{{"/moskva/divany/item_1_1", "/user/anna", "Добрый день", "button"},
                                        {"/moskva/divany/item_1_3", "/user/vera", "Добрый день", "button"},
                                        {"/moskva/divany/item_1_4", "/user/gleb", "Добрый день", "button"}}));
  EXPECT_EQ(result.records, (std::vector<core::AvitoRecord>{
                                record("/moskva/divany/item_1_1", "/user/anna", "Отправлено"),
                                record("/moskva/divany/item_1_2", "/user/boris", kNoButton),
                                record("/moskva/divany/item_1_3", "/user/vera", "Отправлено"),
                                record("/moskva/divany/item_1_4", "/user/gleb", "Отправлено"),
                            }));
  EXPECT_EQ(result.new_keys, (Lines{"/user/anna", "/user/vera", "/user/gleb"}));
  // Each seller and the day's count were saved as the message went, not left to the run's end.
  EXPECT_EQ(core::ContactedLedger::load(data_ / "Avito" / "contacted.json").keys,
            (std::set<std::string>{"https://avito.ru/user/anna", "https://avito.ru/user/gleb",
                                   "https://avito.ru/user/vera"}));
  EXPECT_EQ(core::DailyCounter::today_count(data_ / "daily_avito.toml", "2026-12-15"), 3u);
}

// The driver carries out the send click but its answer is lost. When the page then shows the
// box emptied the card is written, with no Enter after it; when the renderer answers nothing
// more the send is not confirmed: not reported as sent, never repeated, and the seller is kept
// in the ledger so that no later run writes to them again.
TEST_F(AvitoLoopBrowserTest, ASendClickWhoseAnswerIsLostIsNeverRepeated) {
  // One proxy in front of the real driver serves both cases; set_faults reconfigures it per case.
  const DriverProxy proxy(BrowserHarness::get().driver_url());
  const std::string not_confirmed(gui::automation::kSendNotConfirmed);
  const struct {
    const char* name;
    bool hang;
    std::string alice;  // the comment of the first card
  } cases[] = {
      {"the box emptied", false, "Отправлено"},
      {"the renderer hangs", true, not_confirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    site().clear();
    // Removes the ledger so the first case's saved sellers do not make the second case skip alice
    // and bob.
    std::filesystem::remove(data_ / "Avito" / "contacted.json");
    gui::automation::AvitoParams params;
    params.category_url = site().url("/catalog?login_delay_ms=300&layout=ok:alice;ok:bob");
    params.message = "Добрый день";
    params.dedup = true;
    ScriptedRandom random;
    // The clicks of a card: the write button, the message box's focus, the send button.
    proxy.set_faults({{"lose_click", 3}, {"lose_as", "renderer"}, {"hang", c.hang}});
    auto result = run(params, random, &proxy);
    ASSERT_TRUE(result.ok()) << result.error().full();
    // Exactly one lost click, so the fault hit only the first card's send.
    EXPECT_EQ(proxy.counts()["lost"], 1) << "the send click went through the proxy";
    EXPECT_EQ(sent(), (std::vector<Lines>{{"/moskva/divany/item_1_1", "/user/alice", "Добрый день", "button"},
                                          {"/moskva/divany/item_2_1", "/user/bob", "Добрый день", "button"}}));
    // A send_empty event would mean a press on the already emptied box; none must occur.
    EXPECT_TRUE(site().site_events("send_empty").empty()) << "a second press followed the lost one";
    EXPECT_EQ(result.records, (std::vector<core::AvitoRecord>{
                                  record("/moskva/divany/item_1_1", "/user/alice", c.alice),
                                  record("/moskva/divany/item_2_1", "/user/bob", "Отправлено"),
                              }));
    // alice is a new key and is saved to the ledger in both cases, even when her send is not
    // confirmed.
    EXPECT_EQ(result.new_keys, (Lines{"/user/alice", "/user/bob"}));
    EXPECT_EQ(core::ContactedLedger::load(data_ / "Avito" / "contacted.json").keys,
              (std::set<std::string>{"https://avito.ru/user/alice", "https://avito.ru/user/bob"}));
  }
}

}  // namespace
}  // namespace ostrel::test
