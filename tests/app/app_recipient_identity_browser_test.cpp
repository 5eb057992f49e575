// One person, one message, through the whole application: a list imported and typed in other
// spellings, and an exclusion file as another program wrote it, run by the product's engine in
// Chromium against the fake WhatsApp Web and Telegram Web; a daily limit
// reached with only refusers left ends the run complete.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "core/fs_path.h"
#include "core/record_outcome.h"
#include "core/report.h"
#include "core/work_line.h"
#include "support/app/app_fakes.h"
#include "support/app/named_controls.h"
#include "support/browser/browser_app.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A frame view whose theme and draw calls do nothing, so the tests can drive app.update frame by
// frame without rendering anything.
class NoDrawing final : public gui::app::FrameView {
 public:
  void apply_theme() override {}
  void draw(gui::app::OstrelApp&, const gui::app::UiContext&) override {}
};

// The fake `site` with `config`, and the application state whose `messenger` broadcast of
// "Здравствуйте!" runs through the product's engine in the harness's Chromium against it.
struct SiteRun {
  // Members are built in declaration order: site first, then the default temp dir, then fakes,
  // whose initializer already needs dir, so dir must stay declared before fakes. If
  // create_browser_broadcast_app returns null, the constructor stops with app empty, and every
  // caller checks run.app before using it.
  SiteRun(const std::string& site_name, const gui::automation::Json& config, gui::app::Messenger messenger)
      : site(test_site_dir(site_name)), fakes(written_config(dir / "data")) {
    site.set_config(config);
    app = create_browser_broadcast_app(fakes, site, pacing);
    if (!app) return;
    app->messenger = messenger;
    app->message = "Здравствуйте!";
  }
  // Writes the harness's browser broadcast config under data and returns that same path, so the
  // config file exists before AppFakes is constructed from it in the member initializer list.
  static fs::path written_config(const fs::path& data) {
    write_browser_broadcast_config(BrowserHarness::get(), data);
    return data;
  }

  PageServer site;
  TempDir dir;
  AppFakes fakes;
  FastPacing pacing{20};
  // Declared last, so it is destroyed first, before the pacing, fakes, temp dir and site it was
  // created from.
  std::unique_ptr<gui::app::OstrelApp> app;
};

// Starts the broadcast as the start button and the confirmed warning do, and runs frames until
// it ends.
void run_to_end(gui::app::OstrelApp& app, AppFakes& fakes) {
  // request_start_broadcast may stop at the ban warning instead of starting; calling
  // start_broadcast only when the warning is up plays the user's confirmation.
  app.request_start_broadcast(fakes.ui);
  if (app.show_ban_warning) app.start_broadcast(fakes.ui);
  // A fatal assertion here only returns from run_to_end, not from the calling TEST, so the caller
  // goes on to its own checks, which then fail too.
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(app.running);
  NoDrawing view;
  // A 90-second ceiling makes a stuck run fail rather than hang the suite; each pass runs one
  // frame and then sleeps 20 ms.
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (app.running && std::chrono::steady_clock::now() < deadline) {
    app.update(fakes.ui, view);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(app.running) << "the run did not end in time";
  EXPECT_FALSE(app.last_error) << *app.last_error;
}

// How many messages each chat of the site received.
std::map<std::string, int> sent_per_chat(const PageServer& site) {
  std::map<std::string, int> sent;
  // Each "sent" event counts once under its "key" value, and an event without a key counts under
  // the empty string. Two sends to one chat give it 2, so the exact-map comparisons in the tests
  // catch a duplicate message as well as a missing one.
  for (const auto& e : site.site_events("sent")) ++sent[e.value("key", "")];
  return sent;
}

// Matches a whole journal line exactly, not a substring, so the expected texts must be complete.
bool journal_has(const gui::app::OstrelApp& app, const std::string& line) {
  return std::find(app.journal.begin(), app.journal.end(), line) != app.journal.end();
}

TEST(AppRecipientIdentityBrowserTest, WhatsAppOneMessagePerNumberAndEveryNumberOfAnExcelSheetExcluded) {
  SiteRun run("whatsapp", {{"login_delay_ms", 300}}, gui::app::Messenger::WhatsApp);
  ASSERT_TRUE(run.app);
  auto& [whatsapp, dir, fakes, pacing, app] = run;

  // A .txt list imported, then the same customer typed three more times in other spellings and
  // a neighbour whose number differs in one digit.
  fakes.dialogs->answers = {{dir.write("клиенты.txt", "+7(900)111-22-33\r\n8 900 444-55-66\r\n9005556677\r\n")}};
  // The file comes from the fake dialog's queued answer. Per the check below, imported numbers are
  // rewritten into one format: "8 900 444-55-66" becomes "+7(900)444-55-66" and "9005556677"
  // becomes "+7(900)555-66-77".
  app->import_phones(gui::app::PhoneListFile::Text);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  // The first three entries are the same number as the imported "+7(900)111-22-33" and are
  // dropped. The last differs in its final digit, so it is kept, stored exactly as typed and not
  // reformatted.
  for (const char* typed : {"8 900 111 22 33", "89001112233", "+7 (900) 111-22-33", "+7 (900) 111-22-34"})
    app->add_phone(typed);
  EXPECT_EQ(app->phones, (Lines{"+7(900)111-22-33", "+7(900)444-55-66", "+7(900)555-66-77", "+7 (900) 111-22-34"}));

  // The refusals: a sheet with two phone columns that Excel saved as tab-delimited text.
  app->exclusions_enabled = true;
  // Both columns are read, and their values match list entries despite the different spellings:
  // "+7 (900) 555-66-77" and "8 900 444 55 66".
  app->exclusions_path =
      core::path_to_utf8(dir.write("отказы.txt", "Phone 1\tPhone 2\r\n+7 (900) 555-66-77\t8 900 444 55 66\r\n"));

  run_to_end(*app, fakes);

  // The fake site keys chats by ten digits without the country code; only the two unexcluded
  // entries get one message each.
  EXPECT_EQ(sent_per_chat(whatsapp), (std::map<std::string, int>{{"9001112233", 1}, {"9001112234", 1}}));
  EXPECT_TRUE(whatsapp.site_events("open").size() == 2u) << "the excluded chats are never opened";
  EXPECT_TRUE(journal_has(*app, "Исключено 2 номера по файлу отказы.txt, по столбцам «Phone 1», «Phone 2»"));
  EXPECT_TRUE(journal_has(*app, "Пропуск +7(900)444-55-66 (в списке исключений)"));
  EXPECT_TRUE(journal_has(*app, "Пропуск +7(900)555-66-77 (в списке исключений)"));
  EXPECT_TRUE(app->failed_phones.empty());
}

TEST(AppRecipientIdentityBrowserTest, TelegramOneMessagePerUserNameAndUserNamesExcluded) {
  SiteRun run("telegram", {{"login_delay_ms", 300}, {"switch_ms", 200}, {"resolve_ms", 100}},
              gui::app::Messenger::Telegram);
  ASSERT_TRUE(run.app);
  auto& [telegram, dir, fakes, pacing, app] = run;

  // Telegram user names ignore letter case and the "@"; another name is another person; a link
  // to a user is that user.
  for (const char* typed : {"@Ivan_Petrov", "@ivan_petrov", "ivan_petrov", "ivan_petrov2", "@Durov_Fan", "maria_k2",
                            "+7 900 777-88-99", "https://t.me/Anna_S", "@anna_s"})
    app->add_phone(typed);
  EXPECT_EQ(app->phones, (Lines{"@Ivan_Petrov", "ivan_petrov2", "@Durov_Fan", "maria_k2", "+7 900 777-88-99",
                                "https://t.me/Anna_S"}));

  // The refusals: a number and two user names, one of them as a link.
  app->exclusions_enabled = true;
  // Each line matches a list entry only after ignoring its spelling: an 8-prefixed number, a
  // lower-cased name, and a link whose case differs from the typed "maria_k2".
  app->exclusions_path =
      core::path_to_utf8(dir.write("отказы.txt", "8 900 777 88 99\n@durov_fan\nhttps://t.me/Maria_K2\n"));

  run_to_end(*app, fakes);

  // Telegram chats are keyed as a lower-cased name with "@", whatever the list's spelling. Three
  // entries are excluded, so only these three users receive a message.
  EXPECT_EQ(sent_per_chat(telegram),
            (std::map<std::string, int>{{"@ivan_petrov", 1}, {"@ivan_petrov2", 1}, {"@anna_s", 1}}));
  EXPECT_TRUE(journal_has(*app, "Исключено 3 номера по файлу отказы.txt"));
  // Skip lines name an entry as it stands on the list, not as the exclusion file wrote it:
  // "@Durov_Fan", although the file has "@durov_fan".
  for (const char* spared : {"@Durov_Fan", "maria_k2", "+7 900 777-88-99"})
    EXPECT_TRUE(journal_has(*app, std::string("Пропуск ") + spared + " (в списке исключений)")) << spared;
}

// A refusers' file as people keep it, chosen as the exclusion file: every refuser is skipped and
// everyone else gets one message.
struct RefusersCase {
  const char* what;
  Lines typed;                      // the list, as typed
  std::string file;                 // the exclusion file's bytes
  std::map<std::string, int> sent;  // chat → messages
  std::string told;                 // the journal's exclusion line
  Lines spared;                     // the entries skipped
  std::string imported = {};        // a .txt phone list imported before the typed entries
  Lines listed = {};                // what the import put on the list
  uint32_t daily_limit = 0;         // reached by those before the refusers
};

// Each call builds its own SiteRun, so every case gets a fresh site, temp dir, application state
// and journal.
void run_refusers_case(const std::string& site_name, const gui::automation::Json& config, gui::app::Messenger messenger,
                       const RefusersCase& c) {
  SCOPED_TRACE(c.what);
  SiteRun run(site_name, config, messenger);
  ASSERT_TRUE(run.app);
  auto& [site, dir, fakes, pacing, app] = run;
  // An imported list is optional. When present, its entries come before the typed ones, which is
  // the order the expected list below is built in.
  if (!c.imported.empty()) {
    fakes.dialogs->answers = {{dir.write("список.txt", c.imported)}};
    app->import_phones(gui::app::PhoneListFile::Text);
    ASSERT_FALSE(app->last_error) << *app->last_error;
  }
  for (const std::string& typed : c.typed) app->add_phone(typed);
  // The expected list is the import's result followed by every typed entry unchanged. A case whose
  // typed entries repeat one another, or an imported one, fails this assertion, because duplicates
  // are dropped.
  Lines listed = c.listed;
  listed.insert(listed.end(), c.typed.begin(), c.typed.end());
  ASSERT_EQ(app->phones, listed);
  app->exclusions_enabled = true;
  app->exclusions_path = core::path_to_utf8(dir.write("отказы.txt", c.file));
  // Set after the list is built. In the limit cases, a limit of 2 with five entries lets the first
  // two be sent, and all three after them are refusers.
  app->config.daily_limit = c.daily_limit;

  run_to_end(*app, fakes);

  EXPECT_EQ(sent_per_chat(site), c.sent);
  EXPECT_TRUE(journal_has(*app, c.told)) << c.told << "\n" << ::testing::PrintToString(app->journal);
  for (const std::string& spared : c.spared)
    EXPECT_TRUE(journal_has(*app, "Пропуск " + spared + " (в списке исключений)")) << spared;
  // Nobody is left to carry over: no control is offered or named, and the line of work is done.
  EXPECT_TRUE(app->failed_phones.empty());
  EXPECT_EQ(lines_naming_absent_controls(*app, false), Lines{});
  // After a complete run, no work-line file is left in the data folder.
  EXPECT_FALSE(fs::exists(core::work_line_path(dir / "data", false))) << "a complete line is not kept";
  // Only the cases with a limit check the line saying the limit was reached but the list was
  // finished, with the limit's value formatted in.
  if (c.daily_limit != 0) {
    EXPECT_TRUE(journal_has(*app, fmt::format("Достигнут дневной лимит {}, но список пройден до конца: рассылка "
                                              "завершена, досылать некому.",
                                              c.daily_limit)))
        << ::testing::PrintToString(app->journal);
  }
}

TEST(AppRecipientIdentityBrowserTest, WhatsAppRefusersLogsAndFirmTablesSpareTheRefusersOnly) {
  // In the first case, the dates and times before each number must not be read as numbers: four
  // refusers are found, and only the fifth entry is written to.
  const RefusersCase cases[] = {
      {"a log of refusals: a date and a time before each number",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66", "+7 900 111-22-77"},
       "12.05.2024 10:30 89001112233\r\n"
       "2024-05-12 89001112244\r\n"
       "12.05.2024 8 900 111-22-55\r\n"
       "13.05.2024 10:31:05 8 (900) 111-22-66\r\n",
       {{"9001112277", 1}},
       "Исключено 4 номера по файлу отказы.txt",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66"}},
      {"a table of firms: a customer whose number is a firm's tax number is left out, and told",
       {"+7 900 111-22-33", "+7 (770) 123-45-67", "+7 900 111-22-88"},
       "Название;ИНН;Телефон\r\nООО Ромашка;7701234567;+7 900 111-22-33\r\nИП Петров;7709876543;\r\n",
       {{"9001112288", 1}},
       "Исключено 2 номера по файлу отказы.txt, по столбцам «ИНН», «Телефон»",
       {"+7 900 111-22-33", "+7 (770) 123-45-67"}},
      {"chat links as WhatsApp and its web page write them",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66"},
       "https://wa.me/79001112233\r\n"
       "Отказ: https://api.whatsapp.com/send?phone=79001112244&text=%D0%9F\r\n"
       "whatsapp://send?phone=+79001112255\r\n",
       {{"9001112266", 1}},
       "Исключено 3 номера по файлу отказы.txt",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55"}},
      {"the daily limit reached with only refusers left: the run is complete",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66", "+7 900 111-22-77"},
       "89001112255\n8 900 111-22-66\n+7 900 111 22 77\n",
       {{"9001112233", 1}, {"9001112244", 1}},
       "Исключено 3 номера по файлу отказы.txt",
       {"+7 900 111-22-55", "+7 900 111-22-66", "+7 900 111-22-77"},
       {},
       {},
       2},
  };
  // The cases run one after another in this loop, and each starts its own browser session against
  // a fresh fake site.
  for (const RefusersCase& c : cases)
    run_refusers_case("whatsapp", {{"login_delay_ms", 300}}, gui::app::Messenger::WhatsApp, c);
}

TEST(AppRecipientIdentityBrowserTest, TelegramRefusersLinksAndTablesSpareTheRefusersOnly) {
  // In the table case, "@maria" is excluded by the cell "Maria" and "@telegram" by the header cell
  // "Telegram"; the journal names the columns and the header row. In the report case,
  // "79001112233" under the same column still matches "+7 900 111-22-33".
  const RefusersCase cases[] = {
      {"t.me links to a user and to a number",
       {"@Ivan_Petrov", "+7 900 111-22-33", "@anna_s", "+7 900 111-22-44"},
       "https://t.me/ivan_petrov\nhttps://t.me/+79001112233\n",
       {{"@anna_s", 1}, {"9001112244", 1}},
       "Исключено 2 номера по файлу отказы.txt",
       {"@Ivan_Petrov", "+7 900 111-22-33"}},
      {"a refusers' table saved by Excel as tab-delimited text: a first name or a header word that a user name "
       "could be is left out, and told",
       {"@maria", "+7 900 111-22-33", "@oleg_s", "@telegram", "@anna_s"},
       "\xC8\xEC\xFF\t\xD2\xE5\xEB\xE5\xF4\xEE\xED\tTelegram\r\n"
       "Maria\t+7 900 111-22-33\t\r\n"
       "\xCE\xEB\xE5\xE3\t\t@oleg_s\r\n",
       {{"@anna_s", 1}},
       "Исключено 4 номера по файлу отказы.txt, по столбцам «Имя», «Телефон», «Telegram» и строке 1",
       {"@maria", "+7 900 111-22-33", "@oleg_s", "@telegram"}},
      {"the program's own report of a Telegram run saved as CSV: user names without @ under «Номер»",
       {"@anna_smirnova", "@Ivan_Petrov", "@oleg_s", "+7 900 111-22-33"},
       "\xEF\xBB\xBFНомер;Отправлено\r\nanna_smirnova;да\r\nivan_petrov;да\r\n79001112233;да\r\n",
       {{"@oleg_s", 1}},
       "Исключено 3 номера по файлу отказы.txt, по столбцу «Номер»",
       {"@anna_smirnova", "@Ivan_Petrov", "+7 900 111-22-33"}},
      {"the daily limit reached with only refusers left: the run is complete",
       {"@ivan_petrov", "+7 900 111-22-33", "@anna_s", "@oleg_s", "+7 900 111-22-44"},
       "https://t.me/Anna_S\n@oleg_s\n8 900 111 22 44\n",
       {{"@ivan_petrov", 1}, {"9001112233", 1}},
       "Исключено 3 номера по файлу отказы.txt",
       {"@anna_s", "@oleg_s", "+7 900 111-22-44"},
       {},
       {},
       2},
  };
  // The same delays as the Telegram test above, so every case runs against the site under
  // identical timing.
  for (const RefusersCase& c : cases)
    run_refusers_case("telegram", {{"login_delay_ms", 300}, {"switch_ms", 200}, {"resolve_ms", 100}},
                      gui::app::Messenger::Telegram, c);
}

// Refusers' files as Excel, LibreOffice and a text editor save them.
TEST(AppRecipientIdentityBrowserTest, WhatsAppRefusersFilesAsSpreadsheetsSaveThemSpareTheRefusersOnly) {
  // In the first case, the quoted cell spans a line break yet stays one cell of the «Телефон»
  // column, and both of its numbers are excluded. In the blank-separated case, one line holding
  // two numbers gives both, in the exclusion file and in the import alike, which puts two entries
  // on the list. In the last case, "12.05", "12/05" and "31.12" beside a number are not read as
  // numbers.
  const RefusersCase cases[] = {
      {"a quoted cell of two numbers on two lines, as Excel saves a cell typed with Alt+Enter",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99", "+7 900 555-00-01"},
       "Имя;Телефон\r\nИван;\"89001112233\r\n89004445566\"\r\nПётр;89007778899\r\n",
       {{"9005550001", 1}},
       "Исключено 3 номера по файлу отказы.txt, по столбцу «Телефон»",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99"}},
      {"a title sentence above a list of one number a line",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99", "+7 900 555-66-77", "+7 900 555-00-02"},
       "Клиенты, которые просили не писать (телефоны):\r\n89001112233\r\n8 900 444-55-66\r\n+7 900 777 88 99\r\n"
       "9005556677\r\n",
       {{"9005550002", 1}},
       "Исключено 4 номера по файлу отказы.txt; 1 строка файла без номера",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99", "+7 900 555-66-77"}},
      {"title rows above the header: every cell is read, a tax number and the manager's number too, and told",
       {"+7 900 111-22-33", "+7 (770) 123-45-67", "+7 900 999-00-11", "+7 900 555-00-04"},
       "Отказы на 12.05.2024;;\r\n;;\r\nКлиент;Телефон;Менеджер\r\n"
       "ООО Ромашка (ИНН 7701234567);89001112233;8 900 999-00-11\r\n",
       {{"9005550004", 1}},
       "Исключено 3 номера по файлу отказы.txt, по столбцам «Клиент», «Телефон», «Менеджер»",
       {"+7 900 111-22-33", "+7 (770) 123-45-67", "+7 900 999-00-11"}},
      {"second number columns",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99", "+7 900 555-00-03"},
       "ФИО;Телефон;Доп. номер;Номер клиента\r\nИван;89001112233;8 900 444-55-66;\r\nПётр;;;+7 900 777-88-99\r\n",
       {{"9005550003", 1}},
       "Исключено 3 номера по файлу отказы.txt, по столбцам «Телефон», «Доп. номер», «Номер клиента»",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99"}},
      {"a colleague's column beside the customer's is read too, and told",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 999-00-11", "+7 900 555-00-05"},
       "Телефон клиента\tТелефон менеджера\r\n89001112233\t89009990011\r\n89004445566\t89009990011\r\n",
       {{"9005550005", 1}},
       "Исключено 3 номера по файлу отказы.txt, по столбцам «Телефон клиента», «Телефон менеджера»",
       {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 999-00-11"}},
      {"two numbers with only blanks between them, in the refusers' file and in an imported list",
       {"+7 900 111-22-91", "+7 900 111-22-92", "+7 900 111-22-94"},
       "8 900 111-22-91 8 900 111-22-92\r\n89001112294\r\n",
       {{"9001112293", 1}, {"9001112295", 1}},
       "Исключено 3 номера по файлу отказы.txt",
       {"+7 900 111-22-91", "+7 900 111-22-92", "+7 900 111-22-94"},
       "8 900 111-22-93 8 900 111-22-95\r\n",
       {"+7(900)111-22-93", "+7(900)111-22-95"}},
      {"a day and month without a year beside a number",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66", "+7 900 111-22-77"},
       "8 900 111-22-33 (12.05)\r\n12/05 89001112244\r\n12.05 8 900 111 22 55\r\n89001112266 31.12\r\n",
       {{"9001112277", 1}},
       "Исключено 4 номера по файлу отказы.txt",
       {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66"}},
  };
  // Each case's journal lines are checked against the exact texts in its table entry, so a change
  // in counts or column names fails here.
  for (const RefusersCase& c : cases)
    run_refusers_case("whatsapp", {{"login_delay_ms", 300}}, gui::app::Messenger::WhatsApp, c);
}

// A refusers' file whose numbers cannot all be read, or that cannot be read at all: the start
// is refused saying why and what to do, and no one is written to.
TEST(AppRecipientIdentityBrowserTest, ARefusersFileThatLosesANumberRefusesTheStart) {
  SiteRun run("whatsapp", {{"login_delay_ms", 300}}, gui::app::Messenger::WhatsApp);
  ASSERT_TRUE(run.app);
  auto& [whatsapp, dir, fakes, pacing, app] = run;
  for (const char* typed : {"+7 900 111-22-33", "+7 900 444-55-66"}) app->add_phone(typed);
  // A real report workbook saved under a .txt name, so only its contents show it is not text.
  const fs::path report = dir / "Отказы.txt";  // the program's own report workbook, renamed
  ASSERT_TRUE(
      core::write_report_xlsx(report, {{"+7 900 111-22-33", "Нет в WhatsApp", "17:05:20", false}}, core::SystemTime{})
          .ok());
  // Never created, so this path names no file.
  const fs::path moved = dir / "перемещён.txt";
  const fs::path folder = dir / "Отказы";
  // Created so that this path names an existing folder rather than a file.
  fs::create_directory(folder);
  const struct {
    const char* what;
    fs::path file;
    std::string told;
  } cases[] = {
      {"a number Excel turned into E-notation",
       dir.write("отказы.txt", "Имя;Телефон\r\nИван;7,9E+10\r\nПётр;89004445566\r\n"),
       "В файле исключений отказы.txt в строке 2, в столбце «Телефон», номер записан как 7,9E+10: так Excel "
       "сокращает длинные числа, и цифры номера потеряны. Отформатируйте этот столбец как текстовый или как "
       "числовой без экспоненты — или удалите этот столбец, если номеров в нём нет, — сохраните файл ещё раз и "
       "выберите его снова. Рассылка не запущена."},
      {"a workbook whose extension was changed to .txt", report,
       "Файл исключений Отказы.txt — книга Excel (.xlsx), а не текст: откройте его в программе, где он сделан, "
       "сохраните как «Текст (с разделителями табуляции)» или «CSV» и выберите сохранённый файл. Рассылка не "
       "запущена."},
      {"a file moved away", moved,
       "Файл исключений " + core::path_to_utf8(moved) +
           " не открывается: такого файла нет — его переместили, переименовали или удалили; выберите файл исключений "
           "заново. Рассылка не запущена."},
      {"a folder", folder,
       "Файл исключений " + core::path_to_utf8(folder) +
           " не открывается: это папка, а не файл; выберите в ней файл исключений. Рассылка не запущена."},
  };
  app->exclusions_enabled = true;
  // All four cases share one application state and the same two-entry list. Each case only changes
  // the path and expects the start to be refused with its exact message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app->exclusions_path = core::path_to_utf8(c.file);
    app->request_start_broadcast(fakes.ui);
    if (app->show_ban_warning) app->start_broadcast(fakes.ui);
    EXPECT_FALSE(app->running);
    EXPECT_EQ(app->last_error.value_or(""), c.told);
    // Cleared so that the warning left up by one case does not carry into the next case's start
    // request.
    app->show_ban_warning = false;
  }
  // Checked once after every case: none of the refused starts opened a chat or sent anything.
  EXPECT_TRUE(whatsapp.site_events("open").empty()) << "no chat is opened";
  EXPECT_TRUE(sent_per_chat(whatsapp).empty());
}

}  // namespace
}  // namespace ostrel::test
