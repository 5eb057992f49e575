// The state's file and page actions: what loading and saving a campaign, the e-mail
// templates, the site pages, the example workbooks and clearing the Avito ledger do to the
// state (the file formats themselves are tested with the files).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_files/campaign.h"
#include "app_files/email_templates.h"
#include "app_files/history.h"
#include "core/avito.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using R = RecipientStatus;
using Texts = std::vector<std::string>;

constexpr const char* kUnreadable = "Не удалось прочитать файл кампании.";
constexpr const char* kLedgerCleared = "Авито: журнал «уже писали» очищен.";

// Fixture on AppTest, which supplies app_, dir_, data() and fakes_. The helpers turn paths into
// UTF-8 text through core's path functions, so expected journal lines and opened targets can be
// compared as plain strings.
class FileActions : public test::AppTest {
 protected:
  std::string u8(const fs::path& p) const { return core::path_to_utf8(p); }
  // Path of a file inside the e-mail templates folder under data(). Tests use it to plant or
  // damage files that the app's template list and loaders read.
  fs::path templates(std::string_view name) const {
    return app_files::email_templates_dir(data()) / core::path_from_utf8(name);
  }
};

// What a campaign file may change.
struct CampaignState {
  Texts phones;
  std::vector<R> statuses;
  std::string message;
  Messenger messenger;
  // Equality is defaulted below, so every one of these fields takes part in the comparison.
  bool chrome, use_template, wait_for_reply;
  std::string template_path;
  uint64_t progress_current, progress_total;
  Texts journal;
  // Lets AnUnreadableCampaignChangesNothing check the whole snapshot in one comparison instead of
  // field by field.
  bool operator==(const CampaignState&) const = default;
};

// Aggregate initialization is positional, so the order here must match CampaignState's member
// order, or fields would be paired wrongly.
CampaignState campaign_state(const OstrelApp& a) {
  return {a.phones,         a.phone_status,  a.message,          a.messenger,      a.use_chrome, a.use_template,
          a.wait_for_reply, a.template_path, a.progress_current, a.progress_total, a.journal};
}

// --- Campaigns ---

TEST_F(FileActions, LoadingACampaignAppliesItThroughTheLists) {
  // Three of the four phones are one number in two spellings. The unknown "proxy" key must be
  // ignored rather than make the file unreadable.
  const fs::path path = dir_.write("Кампании/моя кампания.json", R"({
    "phones": ["9001112233", "9001112233", "+7 900 111-22-33", "9004445566"],
    "message": "Привет, {друг|коллега}!",
    "messenger": "max",
    "chrome": false,
    "use_template": true,
    "template_path": "C:\\Шаблоны\\t.xlsx",
    "wait_for_reply": true,
    "proxy": "ignored"
  })");
  // This state shows what a load replaces (phones, statuses, chrome) and what it keeps (progress,
  // journal).
  app_->phones = {"старый"};
  app_->phone_status = {R::Sent};
  app_->progress_current = 1;
  app_->progress_total = 1;
  app_->use_chrome = true;
  app_->journal = {"строка"};
  app_->load_campaign(path);

  EXPECT_FALSE(app_->last_error);
  // One person in two spellings is one entry.
  EXPECT_EQ(app_->phones, (Texts{"9001112233", "9004445566"}));
  // Statuses are rebuilt as one Pending per phone, so the earlier Sent does not carry over. Four
  // listed phones become two entries.
  EXPECT_EQ(app_->phone_status, std::vector<R>(2, R::Pending));
  EXPECT_EQ(app_->message, "Привет, {друг|коллега}!");
  EXPECT_EQ(app_->messenger, Messenger::Max);
  EXPECT_FALSE(app_->use_chrome);
  // Both modes as stored, even together.
  EXPECT_TRUE(app_->use_template);
  EXPECT_TRUE(app_->wait_for_reply);
  EXPECT_EQ(app_->template_path, "C:\\Шаблоны\\t.xlsx");
  // The progress stays, as with every phone list replaced.
  EXPECT_EQ(app_->progress_current, 1u);
  EXPECT_EQ(app_->progress_total, 1u);
  // The journal keeps its earlier line and gains one more, with the path written as UTF-8.
  EXPECT_EQ(app_->journal, (Texts{"строка", "Кампания загружена: " + u8(path)}));
}

// Messenger text is matched case-sensitively. Only exact lowercase "telegram" and "max" select
// those; "Telegram", "MAX", an empty value and an absent key all fall back to WhatsApp.
TEST_F(FileActions, CampaignMessengerAndMissingKeys) {
  struct Case {
    const char* text;
    Messenger messenger;
  };
  const Case cases[] = {
      {R"({"messenger":"telegram"})", Messenger::Telegram}, {R"({"messenger":"Telegram"})", Messenger::WhatsApp},
      {R"({"messenger":"wa"})", Messenger::WhatsApp},       {R"({"messenger":"max"})", Messenger::Max},
      {R"({"messenger":"MAX"})", Messenger::WhatsApp},      {R"({"messenger":""})", Messenger::WhatsApp},
      {R"({"phones":["1","1","2"]})", Messenger::WhatsApp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every field is set away from its default before each load, so the checks below prove that
    // missing keys reset the fields rather than leave them as they were.
    app_->messenger = Messenger::Telegram;
    app_->message = "прежнее";
    app_->use_chrome = true;
    app_->use_template = true;
    app_->wait_for_reply = true;
    app_->template_path = "t.xlsx";
    // set_phones, not direct assignment, so phones and phone_status start the load with equal
    // lengths.
    app_->set_phones({"старый"});
    app_->load_campaign(dir_.write("c.json", c.text));
    EXPECT_FALSE(app_->last_error);
    EXPECT_EQ(app_->messenger, c.messenger);
    // Missing keys read as empty and false.
    EXPECT_EQ(app_->message, "");
    EXPECT_FALSE(app_->use_chrome);
    EXPECT_FALSE(app_->use_template);
    EXPECT_FALSE(app_->wait_for_reply);
    EXPECT_EQ(app_->template_path, "");
    // Holds for every case, including those without a "phones" key.
    EXPECT_EQ(app_->phone_status.size(), app_->phones.size());
  }
  // This is checked once, after the loop. In the last case, "1","1","2" collapses to two entries.
  EXPECT_EQ(app_->phones, (Texts{"1", "2"}));
}

TEST_F(FileActions, AnUnreadableCampaignChangesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"not JSON", "not json"},
      {"empty", ""},
      {"message twice", R"({"message":"a","message":"b"})"},
      {"phones not a list", R"({"phones":"9001112233"})"},
      {"a switch as text", R"({"chrome":"true"})"},
      {"an array", R"(["9001112233"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / "bad.json";
    // Removing the previous case's file makes the missing-file case real. fs::remove on an absent
    // path only returns false.
    fs::remove(path);
    if (c.text) dir_.write("bad.json", *c.text);
    app_->set_phones({"1", "2"});
    app_->phone_status = {R::Sent, R::Failed};
    app_->message = "сообщение";
    app_->messenger = Messenger::Telegram;
    app_->use_chrome = true;
    app_->use_template = true;
    app_->template_path = "t.xlsx";
    app_->journal = {"строка"};
    // Reset so the check below shows that this load set the error.
    app_->last_error.reset();
    const CampaignState before = campaign_state(*app_);
    app_->load_campaign(path);
    EXPECT_EQ(app_->last_error, kUnreadable);
    // On failure every campaign field, the journal included, stays as it was: nothing is applied
    // partly and no journal line is added.
    EXPECT_EQ(campaign_state(*app_), before);
  }
}

TEST_F(FileActions, SavingACampaignWritesTheStateAndLogs) {
  app_->set_phones({"9001112233", "+7 900 444-55-66"});
  app_->message = "Привет 🎉";
  app_->messenger = Messenger::Max;
  app_->use_chrome = false;
  app_->use_template = true;
  app_->wait_for_reply = true;
  app_->template_path = "/home/u/шаблон.xlsx";
  // Not part of a campaign.
  app_->proxy_enabled = true;
  app_->proxy = "1.2.3.4:8080";
  app_->check_only = true;
  const fs::path path = dir_ / "сохранённая кампания.json";
  app_->save_campaign(path);

  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(app_->journal.back(), "Кампания сохранена: " + u8(path));
  // The file is read back through the file layer, not the app, so the check is on what is on disk.
  // Campaign's order is phones, message, messenger text, chrome, use_template, template_path,
  // wait_for_reply.
  const auto saved = app_files::load_campaign_file(path);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(*saved,
            (app_files::Campaign{
                {"9001112233", "+7 900 444-55-66"}, "Привет 🎉", "max", false, true, "/home/u/шаблон.xlsx", true}));
  EXPECT_EQ(test::read_all(path).find("proxy"), std::string::npos);

  // Loading it into another state gives the same campaign back.
  for (const Messenger m : {Messenger::WhatsApp, Messenger::Telegram, Messenger::Max}) {
    app_->messenger = m;
    app_->save_campaign(path);
    // The messenger is switched to a different value before loading, so a match proves the value
    // came from the file. When m is Max it switches to WhatsApp, since Max would otherwise be left
    // unchanged.
    app_->messenger = m == Messenger::Max ? Messenger::WhatsApp : Messenger::Max;
    // The phones are emptied, so the restored list must come from the file. The "+7 …" spelling is
    // kept because it is a different number from the first.
    app_->set_phones({});
    app_->load_campaign(path);
    EXPECT_EQ(app_->messenger, m);
    EXPECT_EQ(app_->phones, (Texts{"9001112233", "+7 900 444-55-66"}));
  }
  EXPECT_FALSE(app_->last_error);
}

TEST_F(FileActions, ACampaignThatCannotBeWrittenIsReported) {
  // A regular file where the folder should be makes the write fail.
  dir_.write("a file", "x");
  app_->journal = {"строка"};
  app_->save_campaign(dir_ / "a file/c.json");
  ASSERT_TRUE(app_->last_error);
  EXPECT_TRUE(app_->last_error->starts_with("Сохранение кампании: ")) << *app_->last_error;
  // The error must carry some detail after its prefix. The journal stays unchanged because nothing
  // was saved.
  EXPECT_GT(app_->last_error->size(), std::string("Сохранение кампании: ").size());
  EXPECT_EQ(app_->journal, Texts{"строка"});
}

// --- History ---

TEST_F(FileActions, HistoryIsWhatTheFileHolds) {
  // With no history file yet, the list is empty and no error is set.
  EXPECT_TRUE(app_->load_history().empty());
  app_->messenger = Messenger::Telegram;
  // Each entry holds date text, the messenger's display name, the total, delivered and failed
  // counts, and the report path.
  app_->push_history(data() / "Reports" / "r.xlsx", core::RunCounts{.total = 5, .delivered = 4, .failed = 1});
  EXPECT_EQ(app_->load_history(), (std::vector<app_files::HistoryEntry>{
                                      {"14.06.2025 10:30", "Telegram", 5, 4, 1, u8(data() / "Reports" / "r.xlsx")}}));
  // A malformed entry makes the whole file read as empty, and this is not reported as an error.
  test::write_file(data() / "history.json", "[{\"date\":\"x\"}]");
  EXPECT_TRUE(app_->load_history().empty());
  EXPECT_FALSE(app_->last_error);
}

// --- E-mail templates ---

TEST_F(FileActions, SavingATemplateRefreshesTheList) {
  // The list is reread from the folder after saving, so it also includes a file the app did not
  // write.
  test::write_file(templates("другой.json"), R"({"name":"другой","subject":"s","html":"h"})");
  app_->email_subject = "Скидки {{имя}}";
  app_->email_html = "<p>Только сегодня</p>";
  // The name is trimmed, and "/" and ":" become "_" in the file name, while the stored name field
  // keeps the trimmed text unchanged.
  app_->save_email_template("  Акция 1/2: июнь  ");
  EXPECT_EQ(app_->email_template_names, (Texts{"Акция 1_2_ июнь", "другой"}));
  const auto stored = app_files::parse_email_template(
      test::read_all(app_files::email_templates_dir(data()) / core::path_from_utf8("Акция 1_2_ июнь.json")));
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored, (app_files::EmailTemplate{"Акция 1/2: июнь", "Скидки {{имя}}", "<p>Только сегодня</p>"}));

  // The listed name loads the same file again.
  app_->email_subject.clear();
  app_->email_html.clear();
  // Loading uses the file name as shown in the list, not the stored name.
  app_->load_email_template(app_->email_template_names[0]);
  EXPECT_EQ(app_->email_subject, "Скидки {{имя}}");
  EXPECT_EQ(app_->email_html, "<p>Только сегодня</p>");
  EXPECT_FALSE(app_->last_error);
}

TEST_F(FileActions, ABlankTemplateNameDoesNothing) {
  app_->email_template_names = {"как было"};
  app_->email_subject = "тема";
  // An empty name, spaces only, and a tab with a no-break space all count as blank. Nothing is
  // written and the list keeps its value.
  for (const char* name : {"", "   ", "\t\u00a0"}) {
    SCOPED_TRACE(name);
    app_->save_email_template(name);
    EXPECT_EQ(app_->email_template_names, Texts{"как было"});
  }
  // The templates folder is either absent or empty.
  EXPECT_FALSE(fs::exists(app_files::email_templates_dir(data())) &&
               !fs::is_empty(app_files::email_templates_dir(data())));
}

TEST_F(FileActions, ATemplateThatCannotBeWrittenStillRefreshesTheList) {
  fs::remove_all(app_files::email_templates_dir(data()));
  // A file in place of the folder makes the save return false and set an error. The list is still
  // reread, and since it finds nothing it comes out empty.
  test::write_file(app_files::email_templates_dir(data()), "not a folder");
  app_->email_template_names = {"как было"};
  EXPECT_FALSE(app_->save_email_template("новый"));
  EXPECT_TRUE(app_->email_template_names.empty());
  EXPECT_TRUE(app_->last_error);
}

TEST_F(FileActions, LoadingATemplate) {
  // The ASSERT stops the test if the starters are reordered, which would make index 2 a different
  // template.
  const app_files::EmailTemplate& simple = app_files::email_starter_templates()[2];
  ASSERT_EQ(simple.name, "Простое письмо");
  // A saved template under a starter's name is written, but the starter wins.
  app_->email_subject = "моя тема";
  app_->email_html = "<p>моё</p>";
  // Saving under a starter's name writes a file, and the list shows the name once.
  app_->save_email_template("Простое письмо");
  EXPECT_EQ(app_->email_template_names, Texts{"Простое письмо"});
  // load_email_template looks at the starters first, so the starter's text loads.
  // load_saved_email_template reads only the folder.
  app_->load_email_template("Простое письмо");
  EXPECT_EQ(app_->email_subject, "Здравствуйте!");
  EXPECT_EQ(app_->email_html, simple.html);
  // From "Мои шаблоны" the saved one loads.
  app_->load_saved_email_template("Простое письмо");
  EXPECT_EQ(app_->email_subject, "моя тема");
  EXPECT_EQ(app_->email_html, "<p>моё</p>");

  // One that cannot be read leaves the letter as it was and says so, from either list.
  const auto keep = [this](std::string_view name) {
    for (const bool from_saved : {false, true}) {
      SCOPED_TRACE(std::string(name) + (from_saved ? " from «Мои шаблоны»" : ""));
      app_->email_subject = "тема";
      app_->email_html = "тело";
      app_->last_error.reset();
      if (from_saved)
        app_->load_saved_email_template(name);
      else
        app_->load_email_template(name);
      EXPECT_EQ(app_->email_subject, "тема");
      EXPECT_EQ(app_->email_html, "тело");
      // ASSERT, so the starts_with below never dereferences an empty optional.
      ASSERT_TRUE(app_->last_error) << "a template that did not load said nothing";
      EXPECT_TRUE(app_->last_error->starts_with(fmt::format("Шаблон «{}» не загружен: файл {}.json", name, name)))
          << *app_->last_error;
    }
  };
  keep("нет такого");
  // A file without an "html" key counts as unreadable.
  test::write_file(templates("без тела.json"), R"({"name":"без тела","subject":"s"})");
  keep("без тела");
  // A file holding truncated JSON.
  test::write_file(templates("битый.json"), "{");
  keep("битый");
  // A saved template whose file became a folder (a sync tool's conflict, a hand-made mistake).
  app_->email_subject = "своя";
  app_->email_html = "своё";
  ASSERT_TRUE(app_->save_email_template("Рассылка"));
  // The saved file is replaced by a directory with the same name.
  std::filesystem::remove(templates("Рассылка.json"));
  std::filesystem::create_directories(templates("Рассылка.json"));
  keep("Рассылка");

  // The stored name is not used: the file found by the name is what loads.
  test::write_file(templates("чужой.json"), R"({"name":"совсем другое","subject":"S","html":"H"})");
  app_->load_email_template("чужой");
  EXPECT_EQ(app_->email_subject, "S");
  EXPECT_EQ(app_->email_html, "H");
  // No file of this name is written here, so the expected subject comes from the built-in
  // starters.
  app_->load_email_template("Промо-акция");
  EXPECT_EQ(app_->email_subject, "🎉 Специальное предложение для вас");
}

// --- Pages and example workbooks ---

TEST_F(FileActions, SitePages) {
  // Page addresses keep only the scheme and host of config.server_url: any path is dropped, and so
  // are repeated trailing slashes. "/help" or "/recommendations" is then appended; an empty URL
  // gives the bare paths.
  struct Case {
    const char* server_url;
    const char* help;
    const char* recommendations;
  };
  const Case cases[] = {
      {"https://velisto.example/api/v1/version", "https://velisto.example/help",
       "https://velisto.example/recommendations"},
      {"https://velisto.example//", "https://velisto.example/help", "https://velisto.example/recommendations"},
      {"", "/help", "/recommendations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server_url);
    // The fake shell records each target it is asked to open.
    fakes_.shell->opened.clear();
    app_->config.server_url = c.server_url;
    app_->open_help_site();
    app_->open_recommendations();
    EXPECT_EQ(fakes_.shell->opened, (Texts{c.help, c.recommendations}));
    EXPECT_FALSE(app_->last_error);
  }

  // fail_open makes the fake refuse. Its message "no handler" follows a prefix that differs for
  // each page.
  fakes_.shell->fail_open = true;
  app_->open_help_site();
  EXPECT_EQ(app_->last_error, "Не удалось открыть справку: no handler");
  app_->open_recommendations();
  EXPECT_EQ(app_->last_error, "Не удалось открыть рекомендации: no handler");
}

TEST_F(FileActions, ExampleWorkbooksAreWrittenAnewAndOpened) {
  struct Case {
    const char* name;
    // A pointer to member lets both actions share one loop body; it is called through ->*.
    void (OstrelApp::*open)();
    const char* file;
  };
  const Case cases[] = {
      {"broadcast template", &OstrelApp::open_example_template, "Templates/пример_шаблон.xlsx"},
      {"wait-for-reply template", &OstrelApp::open_example_wait_template, "Templates/пример_ожидание.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = data() / test::utf8_path(c.file);
    fakes_.shell->opened.clear();
    fakes_.shell->fail_open = false;
    app_->last_error.reset();
    (app_.get()->*c.open)();
    EXPECT_FALSE(app_->last_error);
    EXPECT_EQ(fakes_.shell->opened, Texts{u8(path)});
    const std::string first = test::read_all(path);
    // "PK" is the zip signature, and xlsx workbooks are zip archives.
    EXPECT_TRUE(first.starts_with("PK")) << "not a workbook";

    // The user's edits are discarded by the next press.
    test::write_file(path, "edited");
    (app_.get()->*c.open)();
    EXPECT_TRUE(test::read_all(path).starts_with("PK"));
    EXPECT_EQ(fakes_.shell->opened.size(), 2u);

    fakes_.shell->fail_open = true;
    (app_.get()->*c.open)();
    // A failed open after a successful write reports the same message for both workbooks.
    EXPECT_EQ(app_->last_error, "Не удалось открыть пример шаблона: no handler");
  }
}

TEST_F(FileActions, AnExampleWorkbookThatCannotBeWrittenIsNotOpened) {
  fs::remove_all(data() / "Templates");
  // A file where the Templates folder should be makes writing fail, so the shell is never called.
  test::write_file(data() / "Templates", "not a folder");
  for (void (OstrelApp::*open)() : {&OstrelApp::open_example_template, &OstrelApp::open_example_wait_template}) {
    app_->last_error.reset();
    (app_.get()->*open)();
    ASSERT_TRUE(app_->last_error);
    EXPECT_TRUE(app_->last_error->starts_with("Не удалось создать пример шаблона: ")) << *app_->last_error;
  }
  EXPECT_TRUE(fakes_.shell->opened.empty());
}

// --- The Avito ledger ---

TEST_F(FileActions, ClearingTheAvitoLedger) {
  test::write_file(data() / "Avito/contacted.json", R"(["https://www.avito.ru/user/a","https://www.avito.ru/user/b"])");
  // SetUp runs again to rebuild the state after the ledger file exists, because the count is read
  // only when the state is built.
  SetUp();  // the count is read when the state is built
  ASSERT_EQ(app_->avito_contacted_count, 2u);
  app_->journal = {"строка"};
  app_->clear_avito_ledger();
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(app_->avito_contacted_count, 0u);
  // The file remains, now holding no keys, rather than being deleted.
  EXPECT_TRUE(core::ContactedLedger::load(data() / "Avito/contacted.json").keys.empty());
  EXPECT_TRUE(fs::exists(data() / "Avito/contacted.json"));
  EXPECT_EQ(app_->journal, (Texts{"строка", kLedgerCleared}));

  // Clearing an empty or missing ledger says the same.
  fs::remove_all(data() / "Avito");
  app_->clear_avito_ledger();
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(app_->journal.back(), kLedgerCleared);
  EXPECT_TRUE(fs::exists(data() / "Avito/contacted.json"));
}

TEST_F(FileActions, ALedgerThatCannotBeWrittenKeepsItsCount) {
  fs::remove_all(data() / "Avito");
  // A file in place of the Avito folder makes clearing fail. The count, the journal and that
  // file's content all stay as they were.
  test::write_file(data() / "Avito", "a file where the folder should be");
  app_->avito_contacted_count = 5;
  app_->journal = {"строка"};
  app_->clear_avito_ledger();
  ASSERT_TRUE(app_->last_error);
  EXPECT_TRUE(app_->last_error->starts_with("Авито: не удалось очистить журнал «уже писали»: ")) << *app_->last_error;
  EXPECT_EQ(app_->avito_contacted_count, 5u);
  EXPECT_EQ(app_->journal, Texts{"строка"});
  EXPECT_EQ(test::read_all(data() / "Avito"), "a file where the folder should be");
}

}  // namespace
}  // namespace ostrel::gui::app
