// The Avito loop against an in-process stand-in for the site: login, limits, duplicates, pause,
// stop, the journal, the records and the reject file.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "automation/avito_steps.h"
#include "automation/run_loops.h"
#include "automation/send_press.h"
#include "automation/webdriver/keys.h"
#include "core/avito.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/runs/avito_run.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/runs/scripted_random.h"

namespace ostrel {
namespace {

using gui::automation::ElementRef;
using gui::automation::Json;
using gui::automation::Locator;
using std::chrono::milliseconds;
using test::FastPacing;
using test::RunJournal;
using test::ScriptedRandom;
using test::TempDir;
using Lines = std::vector<std::string>;

using test::avito_run::Card;
using test::avito_run::Delivery;
using test::avito_run::FakeAvito;
using test::avito_run::kCategory;
using test::avito_run::kLoggedIn;
using test::avito_run::LoopRun;
using test::avito_run::selectors;
using test::avito_run::seller;

// Journaled while the loop waits for login, once every twenty one-second checks: the timeout case
// below sees 600 checks and 30 prompts, after checks 1, 21, …, 581.
const std::string kLoginPrompt =
    "Войдите в Авито в открывшемся браузере и подождите — как только авторизуетесь, рассылка начнётся автоматически…";
// Comment given when no write button shows up after its eight 400 ms polls; it is both the
// record's comment and the reason column of the reject file.
const std::string kNoButton = "кнопка «Написать» не найдена (наведение/селектор)";
// Comment given when the message box does not appear after twelve 500 ms polls; like kNoButton it
// lands in both the record and the reject file.
const std::string kNoBox = "поле ввода сообщения не появилось";
// A stopped run ends on this line, never on "Готово".
const std::string kStopped = "Остановлено пользователем.";

// Journal line for a page that yielded cards; the number counts pages as the loop opened them,
// from 1, not the category link's own p value.
std::string page_line(int page, int cards) { return fmt::format("Страница {}: найдено объявлений — {}", page, cards); }
// Journal line that ends a normal run: the first page with no cards, numbered one past the last
// page that had some. When a limit is met on the last card, this line comes instead of the limit
// line.
std::string empty_page(int page) {
  return fmt::format("Страница {}: объявления не найдены — рассылка завершена.", page);
}
// Journal line at each attempted write. n is the writes made so far plus one, so a failed attempt
// leaves it unchanged for the next card (6/6 twice in the long test). m is the message limit when
// one is set (3, 50); otherwise it equals n in these runs.
std::string progress(int n, int m) { return fmt::format("[{}/{}] пишем продавцу…", n, m); }
// Last line of a run that was not stopped; n counts delivered writes only, so skips, rejects and
// unconfirmed sends do not add to it.
std::string done(int n) { return fmt::format("Готово. Отправлено сообщений: {}.", n); }

// Every record of a LoopRun run carries the time 09:05:07, which the reject-file lines share.
// Tests compare whole records, so the time has to match too.
core::AvitoRecord record(std::string listing, std::string seller, std::string comment, bool sent) {
  return core::AvitoRecord{std::move(listing), std::move(seller), std::move(comment), "09:05:07", sent};
}
// Expected record for a card that was written. The listing must be present because it is
// dereferenced, and a missing seller link shows as an empty string.
core::AvitoRecord written(const Card& c) { return record(*c.listing, c.seller.value_or(""), "Отправлено", true); }
// Expected record for a card skipped by dedup, because its seller is in the ledger or was written
// earlier in the same run.
core::AvitoRecord skipped(const Card& c) {
  return record(*c.listing, c.seller.value_or(""), "Пропущен — уже писали", false);
}

// avito_page_url drops each exact lower-case "p" parameter and any empty segments, keeps the rest
// in order and appends p=N. "P", "page" and "pp" stay. Only the first '?' starts the query, so
// "x=1?y=2" stays whole, and a bare '?' gets "p=N".
TEST(AvitoPageUrlTest, ReplacesOnlyThePageParameter) {
  const struct {
    std::string link;
    std::uint32_t page;
    std::string expected;
  } cases[] = {
      {"https://www.avito.ru/moskva/divany", 2, "https://www.avito.ru/moskva/divany?p=2"},
      {"https://a.test/c?q=divan&p=1&s=104", 3, "https://a.test/c?q=divan&s=104&p=3"},
      {"https://a.test/c?&p=5&", 2, "https://a.test/c?p=2"},
      {"https://a.test/c?P=4&page=4", 2, "https://a.test/c?P=4&page=4&p=2"},
      {"https://a.test/c?p=7", 2, "https://a.test/c?p=2"},
      {"https://a.test/c?", 5, "https://a.test/c?p=5"},
      {"https://a.test/c?x=1?y=2&pp=3", 4, "https://a.test/c?x=1?y=2&pp=3&p=4"},
  };
  // The link is streamed into a failure so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(gui::automation::avito_page_url(c.link, c.page), c.expected) << c.link;
}

// Each block is a run that ends before any page is worked: the category cannot be opened, login
// does not come within ten minutes, a stop arrives during the login wait, or the selectors file
// cannot be used.
TEST(AvitoLoginTest, EndingsBeforeTheFirstPage) {
  {
    LoopRun r;
    // The category link fails to open. The error carries the driver's message, and the journal,
    // the records and the reject file all stay empty.
    r.site.category_unreachable = true;
    auto result = r.go();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(),
              "Не удалось открыть ссылку категории Авито: unknown error: net::ERR_CONNECTION_REFUSED");
    EXPECT_TRUE(r.journal.lines.empty());
    EXPECT_TRUE(result.records.empty());
    EXPECT_FALSE(std::filesystem::exists(r.reject_file())) << "nothing is written before the first page";
  }
  {
    LoopRun r;
    // Login never comes here: 600 checks one second apart make the ten-minute limit, with a prompt
    // after every twentieth.
    r.site.login_after = 1000;
    auto result = r.go();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Таймаут ожидания входа в Авито (10 мин). Войдите и запустите снова.");
    EXPECT_EQ(r.site.login_checks, 600);
    EXPECT_EQ(r.pacing.sleeps(), std::vector<milliseconds>(600, milliseconds(1000)));
    EXPECT_EQ(r.journal.lines, Lines(30, kLoginPrompt));
  }
  {
    LoopRun r;
    r.site.login_after = 1000;
    int slept = 0;
    // on_sleep is called once per login wait. Setting stop at the 25th leaves login_checks at 25
    // and only two prompts journaled.
    r.pacing.on_sleep = [&](milliseconds) {
      if (++slept == 25) r.stop = true;
    };
    auto result = r.go();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Остановлено пользователем до входа в Авито");
    EXPECT_EQ(r.site.login_checks, 25);
    EXPECT_EQ(r.journal.lines, Lines(2, kLoginPrompt)) << "after the 1st and the 21st wait";
  }
  {  // the run's data folder holds a JSON file that is not a selectors document
    LoopRun r;
    // selectors.json in the data folder is read before the category is opened, so a document
    // without its fields fails with the file's name and nothing is navigated.
    r.data.write("selectors.json", "{}");
    auto result = r.go();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "selectors.json");
    EXPECT_TRUE(r.site.navigated.empty());
  }
  {  // its own logged-in marker, which this site never shows
    LoopRun r;
    // A full selectors document whose avito_logged_in marker the site never shows. The loop waits
    // the whole ten minutes, and login_checks stays 0 since the marker the site counts is never
    // asked for.
    r.data.write("selectors.json", R"({"logged_in": ["#chats"], "send_icon": ["#send"], "send_aria_en": "b",
        "send_aria_ru": "c", "avito_logged_in": ["#own-user-menu"]})");
    auto result = r.go();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Таймаут ожидания входа в Авито (10 мин). Войдите и запустите снова.");
    EXPECT_EQ(r.site.login_checks, 0);
  }
}

TEST(AvitoLoginTest, LoginAfterWaitingThenPageOneIsThePageShown) {
  LoopRun r;
  // Login on the 21st check gives two prompts, after checks 1 and 21, before the logged-in line.
  r.site.login_after = 21;
  // The link already names page 7. It is opened as given and counted as page 1, and since the site
  // has no page 7, the run ends there with nothing written.
  r.params.category_url = kCategory + "&p=7";
  r.site.pages = {{seller("alice", 1)}, {seller("bob", 2)}};
  auto result = r.go();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(r.journal.lines, (Lines{kLoginPrompt, kLoginPrompt, kLoggedIn, empty_page(1), done(0)}))
      << "page 7 of the category is empty but counts as page 1";
  EXPECT_EQ(r.site.navigated, Lines{kCategory + "&p=7"});
  // The Reject folder exists after a run that reached its pages, even when nothing was rejected.
  EXPECT_TRUE(std::filesystem::is_directory(r.data / "Reject"));
}

TEST(AvitoLoopTest, WritesSkipsAndRejectsOverThePages) {
  LoopRun r;
  // dedup is on with a two-entry ledger. The pages mix written cards, cards without seller or
  // listing links, ledger and in-run duplicates, a missing button, a missing box, and two cards
  // sent by Enter.
  r.params.dedup = true;
  r.params.contacted = {"/user/known_seller", "/user/Upper/"};
  r.params.message = "{Здравствуйте|Добрый день}, диван ещё продаётся?";
  const Card alice = seller("alice", 1);
  // A brand link counts as a seller key; brand_again below matches it despite letter case and the
  // trailing slash.
  const Card brand{"/brands/Mebel_Plus/", "/moskva/divany/item_2"};
  // Cards whose seller link is null or empty are keyed by their listing, as item_3 and item_4 in
  // new_keys show.
  const Card noseller{std::nullopt, "/moskva/divany/item_3"};
  const Card empty_seller{"", "/moskva/divany/item_4"};
  // A card with no links at all is still written. It is recorded with empty fields, delivered
  // under "#1:4" (page 1, zero-based position 4) and adds no key.
  const Card nolinks{std::nullopt, std::nullopt};
  const Card alice_again = seller("alice/", 5);
  const Card known = seller("known_seller", 6);
  const Card upper = seller("Upper/", 7);  // the ledger's entry in another letter case: one seller
  Card nobtn = seller("nobtn", 8);
  nobtn.button = false;
  Card nobox = seller("nobox", 9);
  nobox.box = false;
  Card enter = seller("frank", 10);
  // send=false and send_click_fails both end in a delivery by Enter, marked "enter" in
  // r.site.delivered, and both count as written.
  enter.send = false;
  Card refused = seller("gina", 11);
  refused.send_click_fails = true;
  const Card brand_again{"/brands/mebel_plus", "/moskva/divany/item_12"};
  r.site.pages = {{alice, brand, noseller, empty_seller, nolinks},
                  {alice_again, known, upper, nobtn, nobox},
                  {enter, refused, brand_again}};
  // One draw per attempted write picks the message variant: 0 the first, 1 the second. Skips draw
  // nothing, but the failed button and box attempts each use one. So the 6th and 7th draws (both
  // 1) go to them, the Enter deliveries take 0 then 1, and the tenth draw is left over.
  r.random = ScriptedRandom({1, 0, 1, 0, 0, 1, 1, 0, 1, 0});

  auto result = r.go();
  ASSERT_TRUE(result.ok());
  // Skips journal no progress line. The two failures on page 2 each log 6/6 because no write was
  // made between them. Page 4 is empty and ends the run with 7 written.
  EXPECT_EQ(r.after_login(), (Lines{page_line(1, 5), progress(1, 1), progress(2, 2), progress(3, 3), progress(4, 4),
                                    progress(5, 5), page_line(2, 5), progress(6, 6), progress(6, 6), page_line(3, 3),
                                    progress(6, 6), progress(7, 7), empty_page(4), done(7)}));
  EXPECT_EQ(result.records,
            (std::vector<core::AvitoRecord>{written(alice), written(brand), written(noseller), written(empty_seller),
                                            record("", "", "Отправлено", true), skipped(alice_again), skipped(known),
                                            skipped(upper), record(*nobtn.listing, *nobtn.seller, kNoButton, false),
                                            record(*nobox.listing, *nobox.seller, kNoBox, false), written(enter),
                                            written(refused), skipped(brand_again)}));
  // new_keys lists each written card's key once, in write order and in its original spelling; the
  // linkless card adds none.
  EXPECT_EQ(result.new_keys, (Lines{"/user/alice", "/brands/Mebel_Plus/", "/moskva/divany/item_3",
                                    "/moskva/divany/item_4", "/user/frank", "/user/gina"}));
  const std::string hello = "Здравствуйте, диван ещё продаётся?", good_day = "Добрый день, диван ещё продаётся?";
  EXPECT_EQ(r.site.delivered, (std::vector<Delivery>{{"/moskva/divany/item_1", good_day, "button"},
                                                     {"/moskva/divany/item_2", hello, "button"},
                                                     {"/moskva/divany/item_3", good_day, "button"},
                                                     {"/moskva/divany/item_4", hello, "button"},
                                                     {"#1:4", hello, "button"},
                                                     {"/moskva/divany/item_10", hello, "enter"},
                                                     {"/moskva/divany/item_11", good_day, "enter"}}));
  // Only the button and box failures reach the reject file, one "time , listing , reason" line
  // each.
  EXPECT_EQ(test::read_all(r.reject_file()), "09:05:07 , /moskva/divany/item_8 , " + kNoButton +
                                                 "\n09:05:07 , /moskva/divany/item_9 , " + kNoBox + "\n");
  // Pages after the first are opened by appending &p=N to the category link; page 4 is opened,
  // found empty and ends the run.
  EXPECT_EQ(r.site.navigated, (Lines{kCategory, kCategory + "&p=2", kCategory + "&p=3", kCategory + "&p=4"}));
  // The site counted seven Escape presses, as many as the deliveries here.
  EXPECT_EQ(r.site.escapes, 7);
}

// One seller is one key whatever the spelling of their link: another query on a later page,
// another host spelling on another day, a trailing slash or letter case, a ledger written
// under an older key rule. Two sellers stay two.
TEST(AvitoLoopTest, OneSellerWhateverTheSpellingOfTheLink) {
  // Builds a card with the given seller link and listing item_N.
  const auto card = [](std::string link, int item) {
    return Card{std::move(link), "/moskva/divany/item_" + std::to_string(item)};
  };
  const struct {
    const char* name;
    std::optional<std::string> ledger_file;  // contacted.json before day 1
    std::vector<std::vector<Card>> day1, day2;
    size_t written1, written2;
  } cases[] = {
      {"another query on page 2",
       std::nullopt,
       {{card("/user/anna/profile?src=item&iid=1", 1)}, {card("/user/anna/profile?src=item&iid=2", 2)}},
       {},
       1,
       0},
      {"www. on day 1, m. on day 2",
       std::nullopt,
       {{card("https://www.avito.ru/user/anna", 1), card("https://www.avito.ru/user/boris/?src=item", 2)}},
       {{card("https://m.avito.ru/user/anna?src=item", 3), card("https://m.avito.ru/user/boris", 4),
         card("/user/anna#reviews", 5)}},
       2,
       0},
      {"a trailing slash and another letter case",
       std::nullopt,
       {{card("/user/Anna/", 1)}},
       {{card("https://avito.ru/user/anna", 2), card("/USER/ANNA//", 3)}},
       1,
       0},
      {"a ledger of the older rule",
       R"(["https://www.avito.ru/user/anna?src=item&iid=7", "HTTPS://M.AVITO.RU/USER/BORIS/"])",
       {},
       {{card("https://m.avito.ru/user/anna", 1), card("https://www.avito.ru/user/boris?src=item", 2)}},
       0,
       0},
      {"two sellers stay two",
       std::nullopt,
       {{card("https://www.avito.ru/user/anna", 1)}},
       {{card("https://m.avito.ru/user/annа", 2), card("https://m.example.ru/user/anna", 3),
         card("https://avito.ru/user/anna2", 4)}},  // a Cyrillic "а"; another site; another name
       1,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    r.params.dedup = true;
    // The ledger file the loop writes and the next run reads; a case may seed it in an older key
    // form first.
    const auto ledger = r.data / "Avito" / "contacted.json";
    if (c.ledger_file) test::write_file(ledger, *c.ledger_file);
    // One day is one run. The ledger is reloaded from its file, so day 2 sees day 1's writes only
    // through what was saved. Returns the number of deliveries of that run.
    const auto day = [&](const std::vector<std::vector<Card>>& pages) {
      // Each run takes the ledger as the launcher does.
      r.params.contacted = core::ContactedLedger::load(ledger).snapshot();
      r.site.pages = pages;
      r.site.delivered.clear();
      auto result = r.go();
      EXPECT_TRUE(result.ok());
      return r.site.delivered.size();
    };
    EXPECT_EQ(day(c.day1), c.written1) << "day 1";
    EXPECT_EQ(day(c.day2), c.written2) << "day 2";
  }
}

// Each single-card run shows the waits of one write: 1200 ms then 400 ms when written, none when
// the hover fails, eight 400 ms button polls or twelve 500 ms box polls when those are missing. A
// 1500 ms wait after opening the empty page 2 follows in every case.
TEST(AvitoLoopTest, CardWaitsOfOneWrite) {
  struct Case {
    const char* name;
    Card card;
    std::vector<milliseconds> waits;
    std::string comment;
  };
  Card hover = seller("h", 1);
  hover.hover_fails = true;
  Card nobtn = seller("b", 1);
  nobtn.button = false;
  Card nobox = seller("x", 1);
  nobox.box = false;
  std::vector<milliseconds> button_tries(8, milliseconds(400)), box_tries(12, milliseconds(500));
  const Case cases[] = {
      {"written", seller("a", 1), {milliseconds(1200), milliseconds(400)}, "Отправлено"},
      {"hover", hover, {}, "наведение: наведение мыши: move target out of bounds"},
      {"no button", nobtn, button_tries, kNoButton},
      {"no box", nobox, box_tries, kNoBox},
  };
  for (const Case& c : cases) {
    LoopRun r;
    r.site.pages = {{c.card}};
    auto result = r.go();
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.records.size(), 1u) << c.name;
    EXPECT_EQ(result.records[0].comment, c.comment) << c.name;
    std::vector<milliseconds> expected = c.waits;
    expected.push_back(milliseconds(1500));  // after opening page 2
    EXPECT_EQ(r.pacing.sleeps(), expected) << c.name;
    // A card has a reject-file line exactly when its record is not sent, the hover failure
    // included.
    EXPECT_EQ(std::filesystem::exists(r.reject_file()), !result.records[0].sent) << c.name;
  }
}

// The send click acts but its answer is lost: the box tells whether the message went. When it
// cannot be read the send is not confirmed: never repeated by Enter, not counted as sent, but
// kept in the ledger and counted against the limits so that no run writes to the seller again.
TEST(AvitoLoopTest, ASendWhoseAnswerIsLostIsJudgedByTheBox) {
  // The record comment of a send whose result could not be confirmed.
  const std::string not_confirmed(gui::automation::kSendNotConfirmed);
  Card lost = seller("lost", 1);
  lost.send_answer_lost = true;
  Card hung = seller("hung", 1);
  hung.send_answer_lost = true;
  // The send's answer is lost and the box cannot be read either, so the send cannot be confirmed.
  hung.box_unreadable = true;
  // Same seller as hung on a second listing; dedup skips it because the unconfirmed send was still
  // keyed.
  Card again = seller("hung", 2);
  const struct {
    const char* name;
    std::vector<Card> cards;
    std::vector<core::AvitoRecord> records;
    std::vector<Delivery> delivered;
    Lines ledger;
    uint32_t counted;
    Lines journal;
  } cases[] = {
      {"the box emptied: sent",
       {lost},
       {written(lost)},
       {{"/moskva/divany/item_1", "Здравствуйте", "button"}},
       {"/user/lost"},
       1,
       {page_line(1, 1), progress(1, 1), empty_page(2), done(1)}},
      {"the box unreadable: not confirmed, the seller not written to again",
       {hung, again},
       {record(*hung.listing, *hung.seller, not_confirmed, false),
        record(*again.listing, *again.seller, "Пропущен — уже писали", false)},
       {{"/moskva/divany/item_1", "Здравствуйте", "button"}},
       {"/user/hung"},
       1,
       {page_line(1, 2), progress(1, 1), empty_page(2), done(0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    r.params.dedup = true;
    r.site.pages = {c.cards};
    auto result = r.go();
    ASSERT_TRUE(result.ok()) << result.error().full();
    EXPECT_EQ(result.records, c.records);
    EXPECT_EQ(r.site.delivered, c.delivered);
    EXPECT_EQ(result.new_keys, c.ledger);
    std::set<std::string> keys;
    for (const std::string& link : c.ledger) keys.insert("https://avito.ru" + link);
    EXPECT_EQ(core::ContactedLedger::load(r.data / "Avito" / "contacted.json").snapshot(), keys);
    // The daily counter counts the unconfirmed send too, so both cases show 1 here, while done()
    // shows 1 and 0.
    EXPECT_EQ(core::DailyCounter::today_count(r.data / "daily_avito.toml", "2026-12-15"), c.counted);
    EXPECT_EQ(r.after_login(), c.journal);
  }
}

// A stop during any wait of the loop ends that wait at once, and the run with it.
TEST(AvitoLoopTest, StopDuringAWaitEndsTheRunAtOnce) {
  // A card whose button never appears keeps the loop in its 400 ms poll, where the first case
  // stops it.
  Card nobtn = seller("b", 1);
  nobtn.button = false;
  const struct {
    const char* name;
    std::vector<std::vector<Card>> pages;
    std::set<int> check_pages;
    milliseconds wait;
    Lines journal;
    size_t records;
  } cases[] = {
      {"the write button's poll",
       {{nobtn, seller("c", 2)}},
       {},
       milliseconds(400),
       {page_line(1, 2), progress(1, 1), kStopped},
       0},
      {"the check page's wait",
       {{seller("a", 1)}},
       {1},
       milliseconds(20000),
       {"Похоже, Авито показал проверку — подтвердите её вручную в браузере. Ждём 20 с…", kStopped},
       0},
      {"after opening the next page",
       {{seller("a", 1)}, {seller("b", 2)}},
       {},
       milliseconds(1500),
       {page_line(1, 1), progress(1, 1), kStopped},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    r.site.pages = c.pages;
    r.site.check_pages = c.check_pages;
    // during_sleep sets stop while a wait of the case's length is running. cut_short() then shows
    // that exactly one wait ended early.
    r.pacing.during_sleep = [&](milliseconds d) {
      if (d == c.wait) r.stop = true;
    };
    auto result = r.go();
    ASSERT_TRUE(result.ok()) << result.error().full();
    EXPECT_EQ(r.pacing.cut_short(), 1) << "the wait did not end on the stop";
    // The check-page case stops before any page line. The next-page case keeps the record of the
    // card written before the stop.
    EXPECT_EQ(r.after_login(), c.journal);
    EXPECT_EQ(result.records.size(), c.records);
  }
}

TEST(AvitoLoopTest, LimitsAreTestedAtTheStartOfACard) {
  {
    // The limit is checked at the start of a card, after the page line, so page 4 journals its
    // line before the limit line.
    LoopRun r;  // the message limit: one card per page, the limit line at the first card of page 4
    r.params.msg_limit = 3;
    r.site.pages = {{seller("a", 1)}, {seller("b", 2)}, {seller("c", 3)}, {seller("d", 4)}};
    auto result = r.go();
    EXPECT_EQ(r.after_login(),
              (Lines{page_line(1, 1), progress(1, 3), page_line(2, 1), progress(2, 3), page_line(3, 1), progress(3, 3),
                     page_line(4, 1), "Достигнут лимит сообщений (3) — стоп.", done(3)}));
    EXPECT_EQ(result.records.size(), 3u);
  }
  {
    // Two writes meet the limit of 2 on the last card. No card remains, so the empty page 2 ends
    // the run and no limit line appears.
    LoopRun r;  // the limit reached on the last page: the empty page ends the run first
    r.params.msg_limit = 2;
    r.site.pages = {{seller("a", 1), seller("b", 2)}};
    r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 2), progress(1, 2), progress(2, 2), empty_page(2), done(2)}));
  }
  {
    LoopRun r;  // the daily limit already reached
    // sent_today already equals daily_limit, so the first card stops the run with nothing recorded
    // or delivered.
    r.params.daily_limit = 5;
    r.params.sent_today = 5;
    r.site.pages = {{seller("a", 1)}};
    auto result = r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), "Достигнут дневной лимит (5) — остальное завтра.", done(0)}));
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(r.site.delivered.empty());
  }
  {
    LoopRun r;  // the daily limit counts this run's writes, not its failures or skips
    // Two earlier writes plus a and b make 4. The nobtn failure and the dedup skip of the second
    // "a" do not count, so the limit stops the run at card c with four records.
    r.params.daily_limit = 4;
    r.params.sent_today = 2;
    r.params.msg_limit = 50;
    r.params.dedup = true;
    Card nobtn = seller("n", 2);
    nobtn.button = false;
    r.site.pages = {{seller("a", 1), nobtn, seller("a", 3), seller("b", 4), seller("c", 5)}};
    auto result = r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 5), progress(1, 50), progress(2, 50), progress(2, 50),
                                      "Достигнут дневной лимит (4) — остальное завтра.", done(2)}));
    EXPECT_EQ(result.records.size(), 4u);
  }
}

TEST(AvitoLoopTest, WithoutDedupEveryCardIsWritten) {
  LoopRun r;
  // Without dedup the ledger entry is not consulted: both cards of the same seller are written,
  // and the key appears twice in new_keys.
  r.params.contacted = {"/user/same"};
  r.site.pages = {{seller("same", 1)}, {seller("same", 2)}};
  auto result = r.go();
  EXPECT_EQ(result.new_keys, (Lines{"/user/same", "/user/same"}));
  EXPECT_EQ(r.site.delivered.size(), 2u);
  EXPECT_EQ(r.after_login(),
            (Lines{page_line(1, 1), progress(1, 1), page_line(2, 1), progress(2, 2), empty_page(3), done(2)}));
}

// A pause follows each attempt, written or failed. The bounds are swapped when min > max, and a
// range of max-min+1 values is asked: 41 for 20..60, 4 for 0..3. Pause = lower bound + draw, so 40
// gives 60 s and 0 gives 20 s. A zero pause journals and waits nothing, and equal bounds use no
// draw.
TEST(AvitoLoopTest, RandomPauseAfterEveryAttempt) {
  struct Case {
    std::uint64_t min, max;
    std::vector<uint64_t> draws;
    std::vector<uint64_t> asked;      // the ranges drawn from
    std::vector<std::string> lines;   // pause lines
    std::vector<milliseconds> waits;  // pause waits
  };
  const Case cases[] = {
      {60, 20, {40, 0}, {41, 41}, {"Пауза 60 с…", "Пауза 20 с…"}, {milliseconds(60000), milliseconds(20000)}},
      {0, 0, {}, {}, {}, {}},
      {0, 3, {0, 3}, {4, 4}, {"Пауза 3 с…"}, {milliseconds(3000)}},
      {7, 7, {}, {}, {"Пауза 7 с…", "Пауза 7 с…"}, {milliseconds(7000), milliseconds(7000)}},
  };
  for (const Case& c : cases) {
    LoopRun r;
    r.params.random_pause = true;
    r.params.pause_min_secs = c.min;
    r.params.pause_max_secs = c.max;
    r.random = ScriptedRandom(c.draws);
    Card failing = seller("b", 2);
    failing.button = false;
    r.site.pages = {{seller("a", 1), failing}};
    r.go();
    EXPECT_EQ(r.random.asked, c.asked) << c.min << "-" << c.max;
    Lines pauses;
    for (const auto& line : r.journal.lines)
      if (line.rfind("Пауза ", 0) == 0) pauses.push_back(line);
    EXPECT_EQ(pauses, c.lines);
    std::vector<milliseconds> waits;
    // Waits of 2 s or more are taken as pauses, since the loop's other waits here are at most 1500
    // ms.
    for (auto d : r.pacing.sleeps())
      if (d >= milliseconds(2000)) waits.push_back(d);
    EXPECT_EQ(waits, c.waits);
  }
  // With random_pause off, the set bounds are ignored and nothing is drawn.
  LoopRun off;  // no random pause at all
  off.params.pause_min_secs = 5;
  off.params.pause_max_secs = 9;
  off.site.pages = {{seller("a", 1)}};
  off.go();
  EXPECT_TRUE(off.random.asked.empty());
}

TEST(AvitoLoopTest, PauseAndStop) {
  {
    // While paused the loop polls every 500 ms. Unpausing after the second poll journals the pause
    // and resume lines before the card is worked.
    LoopRun r;  // paused from the start: two polls, then going on
    r.pause = true;
    int polls = 0;
    r.pacing.on_sleep = [&](milliseconds d) {
      if (d == milliseconds(500) && ++polls == 2) r.pause = false;
    };
    r.site.pages = {{seller("a", 1)}};
    r.go();
    EXPECT_EQ(r.after_login(),
              (Lines{page_line(1, 1), "⏸ Пауза…", "▶ Продолжаем.", progress(1, 1), empty_page(2), done(1)}));
  }
  {
    // A stop while paused still journals the resume line, then the stopped line, and the card gets
    // no record.
    LoopRun r;  // stop while paused: the card is not worked
    r.pause = true;
    r.pacing.on_sleep = [&](milliseconds) { r.stop = true; };
    r.site.pages = {{seller("a", 1)}};
    auto result = r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), "⏸ Пауза…", "▶ Продолжаем.", kStopped}));
    EXPECT_TRUE(result.records.empty());
  }
  {
    // The stop set during the 30 s pause after card a ends the run before card b is worked.
    LoopRun r;  // stop during the random pause after the first card: finished at the second card
    r.params.random_pause = true;
    r.params.pause_min_secs = r.params.pause_max_secs = 30;
    r.pacing.on_sleep = [&](milliseconds d) {
      if (d == milliseconds(30000)) r.stop = true;
    };
    r.site.pages = {{seller("a", 1), seller("b", 2)}};
    auto result = r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 2), progress(1, 1), "Пауза 30 с…", kStopped}));
    EXPECT_EQ(result.new_keys, Lines{"/user/a"});
  }
  {
    // Here the pause follows the last card of page 1. Page 2 has been navigated to by the time the
    // run stops, yet no page line is journaled.
    LoopRun r;  // stop after the last card of a page: the next page is opened, then the run stops
    r.params.random_pause = true;
    r.params.pause_min_secs = r.params.pause_max_secs = 30;
    r.pacing.on_sleep = [&](milliseconds d) {
      if (d == milliseconds(30000)) r.stop = true;
    };
    r.site.pages = {{seller("a", 1)}, {seller("b", 2)}};
    r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), progress(1, 1), "Пауза 30 с…", kStopped}));
    EXPECT_EQ(r.site.navigated.back(), kCategory + "&p=2");
  }
}

// Стоп the moment the first message goes: that seller is written to once and kept in the
// ledger, no other seller is written to, and the journal ends as stopped.
TEST(AvitoLoopTest, StopAsTheFirstMessageGoesEndsAsStopped) {
  // on_deliver sets stop the moment the first message is delivered. That write is still recorded
  // and saved to the ledger, and the run ends as stopped without writing to boris.
  LoopRun r;
  r.params.dedup = true;
  r.site.pages = {{seller("anna", 1), seller("boris", 2)}};
  r.site.on_deliver = [&](const Delivery&) { r.stop = true; };
  auto result = r.go();
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(r.site.delivered, (std::vector<Delivery>{{"/moskva/divany/item_1", "Здравствуйте", "button"}}));
  EXPECT_EQ(result.records, (std::vector<core::AvitoRecord>{written(seller("anna", 1))}));
  EXPECT_EQ(result.new_keys, Lines{"/user/anna"});
  EXPECT_EQ(core::ContactedLedger::load(r.data / "Avito" / "contacted.json").keys,
            std::set<std::string>{"https://avito.ru/user/anna"});
  EXPECT_EQ(r.after_login(), (Lines{page_line(1, 2), progress(1, 1), kStopped}));
}

TEST(AvitoLoopTest, CheckPageAndUnreachablePages) {
  {
    // The sleeps are 1200 and 400 ms for writing a, 1500 ms after opening page 2, then one 20 s
    // check wait. A check page that stays shows no cards and counts as the empty page.
    LoopRun r;  // the check page on page 2 holds no cards: one 20 s wait, then the end
    r.site.pages = {{seller("a", 1)}, {seller("b", 2)}};
    r.site.check_pages = {2};
    r.go();
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), progress(1, 1),
                                      "Похоже, Авито показал проверку — подтвердите её вручную в браузере. Ждём 20 с…",
                                      empty_page(2), done(1)}));
    EXPECT_EQ(r.pacing.sleeps(), (std::vector<milliseconds>{milliseconds(1200), milliseconds(400), milliseconds(1500),
                                                            milliseconds(20000)}));
  }
  {
    // Clearing check_pages during the 20 s wait lets page 1's cards show, so a is written.
    LoopRun r;  // the check page goes away during the wait: its cards are worked
    r.site.pages = {{seller("a", 1)}};
    r.site.check_pages = {1};
    r.pacing.on_sleep = [&](milliseconds d) {
      if (d == milliseconds(20000)) r.site.check_pages.clear();
    };
    auto result = r.go();
    EXPECT_EQ(result.new_keys, Lines{"/user/a"});
  }
  {
    // A next page that fails to open ends with done(1), no empty-page line and an ok result.
    LoopRun r;  // a next page that cannot be opened ends the run quietly
    r.site.pages = {{seller("a", 1)}, {seller("b", 2)}};
    r.site.unreachable_page = 2;
    auto result = r.go();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), progress(1, 1), done(1)}));
  }
  {
    // Stop is set at the delivery, so the failed open of page 2 ends as stopped instead of done.
    LoopRun r;  // a stop while the next page fails to open ends as stopped
    r.site.pages = {{seller("a", 1)}, {seller("b", 2)}};
    r.site.unreachable_page = 2;
    r.site.on_deliver = [&](const Delivery&) { r.stop = true; };
    auto result = r.go();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(r.after_login(), (Lines{page_line(1, 1), progress(1, 1), kStopped}));
  }
}

}  // namespace
}  // namespace ostrel
