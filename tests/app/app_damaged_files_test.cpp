// A settings, counter or ledger file damaged by hand: the start says so and keeps a copy, no
// save writes over it before the copy exists, and no run that depends on it starts.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/messages.h"
#include "core/avito.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using test::read_all;

constexpr const char* kToday = "2025-06-14";  // the fake clock's day
constexpr const char* kLink = "https://www.avito.ru/moskva/telefony";

// False when `text` holds no value, so a test that expects a message fails while last_error is
// empty; otherwise true when `part` occurs anywhere in the text.
bool contains(const std::optional<std::string>& text, std::string_view part) {
  return text && text->find(part) != std::string::npos;
}

// Returns on the first journal line that holds `part` as a substring; an empty journal gives
// false.
bool journal_holds(const OstrelApp& app, std::string_view part) {
  for (const std::string& line : app.journal)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// The settings file as a user leaves it, with one mistake made by hand.
std::string hand_edited(std::string_view mistake) {
  return "country_code = \"375\"\n"
         "local_number_length = 10\n"
         "vip_full_number_mode = false\n"
         "webdriver_url = \"http://127.0.0.1\"\n"
         "auto_manage_webdriver = false\n"
         "check_updates = false\n"
         "update_selectors = false\n"
         "smtp_host = \"smtp.example.ru\"\n" +
         std::string(mistake);
}

// Each test writes its own damaged file into the data folder and only then builds the application
// state, through start_with_config or build_app.
class DamagedFiles : public test::AppTest {
 protected:
  // Left empty so that no state exists before a test has written the file the start must read.
  void SetUp() override {}
  fs::path config() const { return data() / "config.toml"; }
  fs::path ledger() const { return data() / "Avito" / "contacted.json"; }
  // The file is written before the state is created, because the tests expect the settings to be
  // read, and the copy made, during creation.
  void start_with_config(const std::string& text) {
    test::write_file(config(), text);
    app_ = fakes_.create();
  }
};

// ---- config.toml

TEST_F(DamagedFiles, ABadValueCostsOnlyItsKeyAndTheStartNamesIt) {
  const std::string text = hand_edited("daily_limit = \"150\"\npause_max = -15\nemail_daily_limit = 40\n");
  start_with_config(text);
  EXPECT_EQ(app_->config.country_code, "375");
  EXPECT_EQ(app_->config.smtp_host, "smtp.example.ru");
  EXPECT_EQ(app_->config.email_daily_limit, 40u);
  // The string value costs only its own key, which the test expects to be 0.
  EXPECT_EQ(app_->config.daily_limit, 0u);
  // The test expects -15 to end up as 15 rather than the whole key being dropped.
  EXPECT_EQ(app_->config.pause_max, 15u);
  // Each fragment must be in both the last error and the journal: the key with its message, both
  // line numbers, and the name of the copy.
  for (const char* part :
       {"daily_limit: ожидается целое число", "(строка 9)", "pause_max", "(строка 10)", "config.toml.bak"}) {
    EXPECT_TRUE(contains(app_->last_error, part)) << part << " in " << app_->last_error.value_or("");
    EXPECT_TRUE(journal_holds(*app_, part)) << part;
  }
  // The start leaves the user's file byte for byte as it was and writes a byte-identical copy
  // beside it.
  EXPECT_EQ(read_all(config()), text);
  EXPECT_EQ(read_all(data() / "config.toml.bak"), text);

  // The next save writes the settings in memory; the user's file stays in the copy.
  app_->config.avito_pause_min = 25;
  // After an edit in memory, the save writes the settings in memory: the reload shows the kept
  // country_code and the new pause, while the copy still holds the hand-edited text.
  app_->save_config();
  auto saved = core::AppConfig::load_from_file(config());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->country_code, "375");
  EXPECT_EQ(saved->avito_pause_min, 25u);
  EXPECT_EQ(read_all(data() / "config.toml.bak"), text);
}

TEST_F(DamagedFiles, AFileThatCannotBeTakenIsSaidWithItsLineAndKeptBeforeAnySave) {
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {"saved in the system's code page", hand_edited("smtp_from_name = \"\xCA\xEE\xEC\xEF\xE0\xED\xE8\xFF\"\n"),
       "UTF-8 (строка 9)"},
      {"a key twice", hand_edited("pause_min = 5\npause_min = 6\n"), "строка 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the folder so each case starts with no config and no copy left by the previous case.
    fs::remove_all(data());
    start_with_config(c.text);
    // Unlike a bad value, a file that cannot be parsed leaves every setting at its default.
    EXPECT_EQ(app_->config, core::AppConfig::defaults());
    EXPECT_TRUE(contains(app_->last_error, "config.toml не прочитан")) << app_->last_error.value_or("");
    EXPECT_TRUE(contains(app_->last_error, c.said)) << app_->last_error.value_or("");
    EXPECT_TRUE(contains(app_->last_error, "по умолчанию"));
    EXPECT_TRUE(journal_holds(*app_, c.said));
    EXPECT_EQ(read_all(config()), c.text);
    EXPECT_EQ(read_all(data() / "config.toml.bak"), c.text);

    // A save the user did not mean as a repair (a risk warning's "do not show again"): the
    // copy still holds the file.
    app_->config.ban_warning_dismissed = true;
    // The reload shows that the save went through and wrote the flag, while the copy keeps the
    // refused text.
    app_->save_config();
    EXPECT_TRUE(core::AppConfig::load_from_file(config())->ban_warning_dismissed);
    EXPECT_EQ(read_all(data() / "config.toml.bak"), c.text);
  }
}

TEST_F(DamagedFiles, NoSaveWritesOverAFileWhoseCopyCouldNotBeKept) {
  const std::string text = hand_edited("pause_min = \n");
  // A directory standing at the copy's path makes writing the copy fail.
  fs::create_directories(data() / "config.toml.bak");  // where the copy would go
  start_with_config(text);
  EXPECT_TRUE(contains(app_->last_error, "копию файла сохранить не удалось")) << app_->last_error.value_or("");
  app_->last_error.reset();
  // Without a copy the save is refused and the hand-edited file stays unchanged.
  app_->save_config();
  EXPECT_TRUE(contains(app_->last_error, "настройки не сохранены")) << app_->last_error.value_or("");
  EXPECT_EQ(read_all(config()), text);

  // Once the copy can be kept, the save goes through.
  fs::remove_all(data() / "config.toml.bak");
  app_->last_error.reset();
  app_->save_config();
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(read_all(data() / "config.toml.bak"), text);
  EXPECT_TRUE(core::AppConfig::load_from_file(config()).ok());
}

TEST_F(DamagedFiles, ASoundStartSaysNothing) {
  // No damaged file: the start reports nothing, writes nothing to the journal and makes no copy.
  build_app();
  EXPECT_FALSE(app_->last_error);
  EXPECT_TRUE(app_->journal.empty());
  EXPECT_FALSE(fs::exists(data() / "config.toml.bak"));
}

// ---- The Avito ledger and the day counters

std::string many_sellers(std::string_view last_line_end) {
  std::string text = "[\n";
  for (int i = 0; i < 3000; ++i) {
    text += "  \"https://www.avito.ru/user/seller_" + std::to_string(i) + "\"";
    text += i + 1 < 3000 ? ",\n" : std::string(last_line_end);
  }
  return text + "]";
}

TEST_F(DamagedFiles, ADamagedLedgerIsSaidAtStartAndNoAvitoRunStarts) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Three kinds of damage: a trailing comma, a comment line before the array, and a doubled byte
  // order mark. The expected message quotes the JSON error with its line, and the start must copy
  // the file to contacted.json.bak.
  const Case cases[] = {
      {"trailing comma", many_sellers(",\n")},
      {"comment line", "// уже писали\n" + many_sellers("\n")},
      {"second byte order mark", "\xEF\xBB\xBF\xEF\xBB\xBF" + many_sellers("\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the folder so each case's copy is made by its own start.
    fs::remove_all(data());
    test::write_file(ledger(), c.text);
    build_app();
    EXPECT_TRUE(contains(app_->last_error, "журнал «уже писали»")) << app_->last_error.value_or("");
    EXPECT_TRUE(contains(app_->last_error, "ошибка JSON в строке"));
    EXPECT_TRUE(journal_holds(*app_, "contacted.json.bak"));
    EXPECT_EQ(read_all(data() / "Avito" / "contacted.json.bak"), c.text);

    app_->avito_url = kLink;
    app_->avito_message = "Здравствуйте!";
    // The run is refused whether or not the warning was dismissed before, and the warning is not
    // shown in either case.
    for (bool dismissed : {false, true}) {
      app_->config.avito_warning_dismissed = dismissed;
      app_->last_error.reset();
      app_->request_start_avito(fakes_.ui);
      EXPECT_FALSE(app_->show_avito_warning);
      EXPECT_TRUE(contains(app_->last_error, "Запуск не начат")) << app_->last_error.value_or("");
      EXPECT_TRUE(journal_holds(*app_, "написали бы снова"));
      // Straight from a confirmed warning, too.
      app_->start_avito(fakes_.ui);
      EXPECT_FALSE(app_->running);
      EXPECT_TRUE(fakes_.threads->jobs.empty());
    }
    EXPECT_EQ(read_all(ledger()), c.text);

    // The end of a run (one begun before the damage) never puts its sellers alone in the file.
    app_->running = true;
    app_->ui_tx.send(UiMsg{UiMsg::AvitoFinished{
        {{"https://www.avito.ru/l/1", "https://www.avito.ru/user/new", "Отправлено", "10:01:00", true}},
        {"https://www.avito.ru/user/new"},
        {}}});
    app_->pump(fakes_.ui);
    EXPECT_EQ(read_all(ledger()), c.text);
    EXPECT_TRUE(contains(app_->last_error, "https://www.avito.ru/user/new"));

    // Emptying the ledger on purpose keeps the copy, and then a run may start.
    fs::remove(data() / "Avito" / "contacted.json.bak");
    app_->clear_avito_ledger();
    EXPECT_EQ(read_all(data() / "Avito" / "contacted.json.bak"), c.text);
    // After the clear the ledger reads back with no keys, and the same request now starts a run.
    EXPECT_TRUE(core::ContactedLedger::read(ledger())->keys.empty());
    app_->request_start_avito(fakes_.ui);
    EXPECT_TRUE(app_->running);
    // Drops the recorded job so the next case can expect an empty job list.
    fakes_.threads->jobs.clear();
  }
}

TEST_F(DamagedFiles, ADamagedCounterHoldsBackOnlyRunsWithADailyLimit) {
  // A counter file with a trailing comma after the count, which the start must report and copy.
  const std::string damaged = "date = \"2025-06-14\"\ncount = 140,\n";
  struct Case {
    const char* file;
    std::function<void(OstrelApp&, uint32_t limit)> set_limit;
    std::function<void(OstrelApp&, const UiContext&)> start;
    std::function<bool(const OstrelApp&)> started;
  };
  // Each case pairs a counter file with a setter for the matching limit, a starter that fills what
  // its launcher needs, and a check of the flag that launcher sets when it runs.
  const Case cases[] = {
      {"daily.toml", [](OstrelApp& a, uint32_t l) { a.config.daily_limit = l; },
       [](OstrelApp& a, const UiContext& ui) {
         a.phones = {"+7(912)345-67-89"};
         a.phone_status = {RecipientStatus::Pending};
         a.message = "Привет";
         a.start_broadcast(ui);
       },
       [](const OstrelApp& a) { return a.running; }},
      {"daily_email.toml", [](OstrelApp& a, uint32_t l) { a.config.email_daily_limit = l; },
       [](OstrelApp& a, const UiContext& ui) {
         a.config.smtp_host = "smtp.example.ru";
         a.config.smtp_username = "me@example.ru";
         a.config.smtp_from_email = "me@example.ru";
         a.email_subject = "Тема";
         a.email_html = "<p>Текст</p>";
         a.add_email("anna@example.com");
         a.start_email_campaign(ui);
       },
       [](const OstrelApp& a) { return a.email_running; }},
      {"daily_avito.toml", [](OstrelApp& a, uint32_t l) { a.config.avito_daily_limit = l; },
       [](OstrelApp& a, const UiContext& ui) {
         a.avito_url = kLink;
         a.avito_message = "Здравствуйте!";
         a.start_avito(ui);
       },
       [](const OstrelApp& a) { return a.running; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(data());
    test::write_file(data() / c.file, damaged);
    build_app();
    // The message names the counter by the display form of its path.
    EXPECT_TRUE(
        contains(app_->last_error, std::string("Счётчик отправок за день ") + core::path_display(data() / c.file)))
        << app_->last_error.value_or("");
    // The copy sits beside the counter under the same name with ".bak" added.
    EXPECT_EQ(read_all(data() / (std::string(c.file) + ".bak")), damaged);

    // With a limit of 150 the damaged count cannot be checked against it, so the start is refused,
    // no thread is made and the counter file is left untouched.
    c.set_limit(*app_, 150);
    c.start(*app_, fakes_.ui);
    EXPECT_FALSE(c.started(*app_));
    EXPECT_TRUE(contains(app_->last_error, "дневной лимит не проверить")) << app_->last_error.value_or("");
    EXPECT_TRUE(journal_holds(*app_, "дневной лимит не проверить"));
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_EQ(read_all(data() / c.file), damaged);

    // Without a limit the count does not matter to the run.
    c.set_limit(*app_, 0);
    c.start(*app_, fakes_.ui);
    EXPECT_TRUE(c.started(*app_)) << app_->last_error.value_or("");
    // Drops the recorded job so the next case can expect none.
    fakes_.threads->jobs.clear();
  }
}

}  // namespace
}  // namespace ostrel::gui::app
