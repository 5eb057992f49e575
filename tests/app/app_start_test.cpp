// Building the application state: the data folder, the settings file, the channels, the
// start-up job, the ledger size and the presentation switches.
#include <gtest/gtest.h>

#include "app/presentation_switches.h"
#include "core/paths.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using test::AppFakes;
using test::read_all;

// Fixture for building the application state over a fresh temporary folder. `data()` is the folder
// the fakes are built over, and every test reads results back from it.
class AppStart : public ::testing::Test {
 protected:
  fs::path data() const { return dir_ / "data"; }
  // `dir_` must be declared before `fakes_`. Members are initialised in declaration order, and
  // `fakes_` is built from `dir_ / "data"`, so swapping the two would hand it a path from a
  // temporary folder that does not exist yet.
  test::TempDir dir_;
  AppFakes fakes_{dir_ / "data"};
};

// With no settings file present, `create()` falls back to `AppConfig::defaults()` and writes those
// defaults to `config.toml`. Loading that file back must give the same defaults, and every folder
// in `core::kStandardDirs` must exist afterwards.
TEST_F(AppStart, WithoutConfigTheDefaultsAreUsedAndWritten) {
  auto app = fakes_.create();
  EXPECT_EQ(app->data_dir, data());
  EXPECT_EQ(app->config_path, data() / "config.toml");
  EXPECT_EQ(app->config, core::AppConfig::defaults());
  auto written = core::AppConfig::load_from_file(data() / "config.toml");
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, core::AppConfig::defaults());
  for (std::string_view sub : core::kStandardDirs) EXPECT_TRUE(fs::is_directory(data() / sub)) << sub;
}

// Each case leaves a `config.toml` that cannot be used. The state must still come up with the
// defaults, and `check` then confirms the bad file was neither rewritten nor removed.
TEST_F(AppStart, AConfigThatCannotBeUsedGivesTheDefaultsAndStaysUntouched) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<void()> check;
  };
  const fs::path path = data() / "config.toml";
  // The doubled `= =` makes the second line invalid TOML, while the first line on its own would
  // parse.
  const std::string broken = "country_code = \"7\"\nlocal_number_length = = 10\n";
  const Case cases[] = {
      {"syntax error", [&] { test::write_file(path, broken); }, [&] { EXPECT_EQ(read_all(path), broken); }},
      {"not UTF-8", [&] { test::write_file(path, "country_code = \"\xff\"\n"); },
       [&] { EXPECT_EQ(read_all(path), "country_code = \"\xff\"\n"); }},
      // Exists, but cannot be read (root reads any file, so a folder stands in for it).
      {"cannot be opened", [&] { fs::create_directories(path); }, [&] { EXPECT_TRUE(fs::is_directory(path)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the data folder so each case starts only from what its own `make` leaves. Without
    // this, the folder created by the third case could block the next run's `write_file`, and an
    // earlier file could mask a later case.
    fs::remove_all(data());
    c.make();
    auto app = fakes_.create();
    EXPECT_EQ(app->config, core::AppConfig::defaults());
    // Runs after `create()`, so it proves that start-up kept its hands off the unusable file
    // instead of replacing it with defaults.
    c.check();
  }
}

// A written config comes back field for field. `avito_msg_limit = 30` turns into an enabled limit
// of 30 on the state, and `avito_dedup = false` is carried over as is.
TEST_F(AppStart, TheSettingsFileIsLoaded) {
  core::AppConfig config = test::quiet_config();
  config.country_code = "375";
  config.smtp_password = "секрет";
  config.avito_msg_limit = 30;
  config.avito_dedup = false;
  test::write_config(data(), config);
  auto app = fakes_.create();
  EXPECT_EQ(app->config, config);
  EXPECT_TRUE(app->avito_limit_enabled);
  EXPECT_EQ(app->avito_limit, 30u);
  EXPECT_FALSE(app->avito_dedup);
}

// A stored limit of 0 means the limit is switched off. The editable value then starts at 50 rather
// than 0. `avito_dedup` keeps the true value that `quiet_config()` gives it.
TEST_F(AppStart, AvitoLimitZeroStartsSwitchedOffAtFifty) {
  core::AppConfig config = test::quiet_config();
  config.avito_msg_limit = 0;
  test::write_config(data(), config);
  auto app = fakes_.create();
  EXPECT_FALSE(app->avito_limit_enabled);
  EXPECT_EQ(app->avito_limit, 50u);
  EXPECT_TRUE(app->avito_dedup);
}

// The same `fakes_` is used for both `create()` calls, so the job list accumulates across them.
// Its single entry after the second call shows that the first call queued nothing while
// `update_selectors` was false.
TEST_F(AppStart, TheSelectorsDownloadStartsOnlyWhenSwitchedOn) {
  core::AppConfig config = test::quiet_config();
  config.server_url = "http://127.0.0.1:1/api/";
  test::write_config(data(), config);
  fakes_.create();
  EXPECT_TRUE(fakes_.jobs->selectors.empty());

  config.update_selectors = true;
  test::write_config(data(), config);
  fakes_.create();
  ASSERT_EQ(fakes_.jobs->selectors.size(), 1u);
  // The queued job carries the configured URL and the data folder unchanged. The fake only records
  // the job, so nothing connects to the URL.
  EXPECT_EQ(fakes_.jobs->selectors[0].server_url, "http://127.0.0.1:1/api/");
  EXPECT_EQ(fakes_.jobs->selectors[0].data_dir, data());
  // Nothing else runs until the first frame.
  EXPECT_TRUE(fakes_.jobs->bootstraps.empty());
  EXPECT_TRUE(fakes_.jobs->update_checks.empty());
}

// Only files under `EmailTemplates` ending in lowercase `.json` count as templates, named without
// the extension. So `notes.JSON`, `x.txt` and `Avito/contacted.json` are left out.
TEST_F(AppStart, SavedTemplateNamesAndTheLedgerSize) {
  test::write_config(data(), test::quiet_config());
  for (const char* name : {"EmailTemplates/Б.json", "EmailTemplates/a.json", "EmailTemplates/notes.JSON",
                           "EmailTemplates/x.txt", "Avito/contacted.json"})
    test::write_file(data() / test::utf8_path(name), "{}");
  test::write_file(data() / "Avito" / "contacted.json", R"(["a", "b", "c"])");
  auto app = fakes_.create();
  // `"a"` sorts before `"Б"` because its byte 0x61 is below the 0xD0 lead byte of the UTF-8
  // Cyrillic letter.
  EXPECT_EQ(app->email_template_names, (std::vector<std::string>{"a", "Б"}));
  // The ledger size is the length of the JSON array in `contacted.json`: three strings give 3.
  EXPECT_EQ(app->avito_contacted_count, 3u);

  test::write_file(data() / "Avito" / "contacted.json", "not json");
  // A ledger that is not valid JSON counts as 0 entries and does not fail start-up.
  EXPECT_EQ(fakes_.create()->avito_contacted_count, 0u);
}

// What killed writers left beside the program's files goes at the start: only old temporaries
// of the writers' own pattern, only in the program's folders.
TEST_F(AppStart, StaleTemporariesOfOurFoldersAreRemoved) {
  test::write_config(data(), test::quiet_config());
  // One hour back is old enough to count as stale. Files left at the current time count as
  // possibly still being written.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const struct {
    const char* path;
    bool old;
    bool removed;
  } files[] = {
      {"config.toml.tmp123_0", true, true},
      {"daily.toml.tmp4_5", true, true},
      {"Reject/Отказы_Рассылка_1.txt.tmp6_7", true, true},
      {"Reports/Рассылка_1.xlsx.tmp8_9", true, true},
      {"Avito/contacted.json.tmp1_2", true, true},
      {"EmailTemplates/a.json.tmp3_4", true, true},
      {"drivers/version.txt.tmp5_6", true, true},
      {"daily_avito.toml.tmp7_8", false, false},  // another instance may be writing it now
      {"BrowserProfile/Default/Preferences.tmp1_2", true, false},
      {"notes.tmp", true, false},
  };
  // Every file is written fresh, and only the rows marked `old` get their write time moved back an
  // hour. Freshness is therefore the only difference between otherwise matching names.
  for (const auto& f : files) {
    const fs::path p = test::write_file(data() / test::utf8_path(f.path), "x");
    if (f.old) fs::last_write_time(p, old);
  }
  auto app = fakes_.create();
  // A row is removed only when it is old, carries the `.tmpN_M` suffix and lies in one of the
  // program's own places. The `BrowserProfile` file and the plain `notes.tmp` survive even though
  // they are old.
  for (const auto& f : files) EXPECT_EQ(!fs::exists(data() / test::utf8_path(f.path)), f.removed) << f.path;
}

// A plain start leaves every list empty, every worker flag down and no dialog open. The stop and
// pause flags are pointers, so it is their pointed-to values that start false.
TEST_F(AppStart, FieldsStartAtTheirDefaults) {
  test::write_config(data(), test::quiet_config());
  auto app = fakes_.create();
  EXPECT_TRUE(app->phones.empty());
  EXPECT_TRUE(app->phone_status.empty());
  EXPECT_TRUE(app->emails.empty());
  EXPECT_TRUE(app->journal.empty());
  EXPECT_TRUE(app->use_chrome);
  EXPECT_TRUE(app->random_pause);
  EXPECT_TRUE(app->avito_random_pause);
  EXPECT_FALSE(app->running);
  EXPECT_FALSE(app->email_running);
  EXPECT_EQ(app->messenger, Messenger::WhatsApp);
  EXPECT_EQ(app->section, Section::Messengers);
  EXPECT_EQ(app->settings_tab, SettingsTab::Broadcast);
  EXPECT_EQ(app->platform, Platform::Avito);
  EXPECT_FALSE(app->last_error);
  EXPECT_FALSE(app->driver_rx);
  EXPECT_FALSE(app->update_rx);
  EXPECT_FALSE(app->driver_bootstrap_started);
  EXPECT_FALSE(*app->stop_flag);
  EXPECT_FALSE(*app->pause_flag);
  EXPECT_FALSE(*app->email_stop_flag);
  EXPECT_FALSE(*app->email_pause_flag);
  EXPECT_FALSE(app->show_journal || app->show_settings || app->show_ban_warning || app->show_smtp_settings);
  // Both channels are open: what a worker sends arrives at the state.
  EXPECT_TRUE(app->ui_tx.send(UiMsg{UiMsg::Log{"x"}}));
  EXPECT_TRUE(app->email_tx.send(EmailMsg{EmailMsg::Log{"y"}}));
}

// Both sample tables give the same number at index 0. From index 7 on they differ, so the demo and
// fill switches can be told apart by their lists.
TEST(SamplePhones, FollowTheirTables) {
  EXPECT_EQ(demo_sample_phone(0), "+7(912)345-67-89");
  EXPECT_EQ(demo_sample_phone(1), "+7(925)125-42-07");
  EXPECT_EQ(demo_sample_phone(7), "+7(912)394-67-89");
  EXPECT_EQ(demo_sample_phone(127), "+7(925)007-42-07");  // (118 + 889) % 1000 = 7
  EXPECT_EQ(fill_sample_phone(0), "+7(912)345-67-89");
  EXPECT_EQ(fill_sample_phone(7), "+7(960)603-34-77");
  EXPECT_EQ(fill_sample_phone(46), "+7(915)428-49-03");  // row 6: (830 + 598) % 1000
}

class Switches : public AppStart {
 protected:
  // Writes the quiet config first so that only the environment differs between cases. The map
  // replaces the fake environment's values, then a new state is built.
  std::unique_ptr<OstrelApp> start(std::map<std::string, std::string> env) {
    test::write_config(data(), test::quiet_config());
    fakes_.environment->values = std::move(env);
    return fakes_.create();
  }
};

// `QX_DEMO` only needs to be present: an empty value still switches it on.
TEST_F(Switches, DemoFillsBothScreensWithoutStartingAnything) {
  auto app = start({{"QX_DEMO", ""}});
  ASSERT_EQ(app->phones.size(), 128u);
  ASSERT_EQ(app->phone_status.size(), 128u);
  EXPECT_EQ(app->phones[0], "+7(912)345-67-89");
  EXPECT_EQ(app->phones[1], "+7(925)125-42-07");
  // The demo's 128 recipients split 83 sent, 1 in progress and 44 pending, since 83 + 1 + 44 =
  // 128. The progress fields below match with 83 of 128.
  EXPECT_EQ(std::count(app->phone_status.begin(), app->phone_status.begin() + 83, RecipientStatus::Sent), 83);
  EXPECT_EQ(app->phone_status[83], RecipientStatus::InProgress);
  EXPECT_EQ(std::count(app->phone_status.begin() + 84, app->phone_status.end(), RecipientStatus::Pending), 44);
  EXPECT_TRUE(app->message.starts_with("Здравствуйте! 🎉 Мы открыли новую точку на Тверской"));
  EXPECT_TRUE(app->message.ends_with("ЗОРВИК. Ждём вас! 🚀"));
  EXPECT_EQ(app->progress_current, 83u);
  EXPECT_EQ(app->progress_total, 128u);
  EXPECT_TRUE(app->running);
  EXPECT_TRUE(app->random_pause);
  EXPECT_FALSE(*app->stop_flag);
  EXPECT_FALSE(*app->pause_flag);
  EXPECT_EQ(app->driver_status, "Локальный chromedriver запущен (порт 9515)");

  ASSERT_EQ(app->emails.size(), 64u);
  ASSERT_EQ(app->email_status, std::vector<RecipientStatus>(64, RecipientStatus::Pending));
  const std::vector<std::pair<std::string, std::string>> people = {
      {"Анна", "Москва"}, {"Иван", "Казань"}, {"Ольга", "Санкт-Петербург"}, {"Дмитрий", "Новосибирск"}};
  for (size_t i = 0; i < 64; ++i) {
    // The 64 addresses cycle through the four people by `i % 4`, so address 4 repeats the first
    // person. Each address also contains its own index before `@`.
    EXPECT_EQ(app->emails[i].fields.value("имя"), people[i % 4].first) << i;
    EXPECT_EQ(app->emails[i].fields.value("город"), people[i % 4].second) << i;
    EXPECT_TRUE(core::is_valid_email(app->emails[i].email)) << app->emails[i].email;
  }
  EXPECT_NE(app->emails[4].email.find("4@"), std::string::npos);
  EXPECT_NE(app->emails[63].email.find("63@"), std::string::npos);
  EXPECT_EQ(app->email_subject, "🎉 {{имя}}, специальное предложение для вас");
  EXPECT_EQ(app->email_html,
            "<p>Здравствуйте, {{имя}}!</p>\n<p>Дарим скидку 20% на весь ассортимент до конца недели. Промокод "
            "<b>ZORVIK20</b>.</p>\n<p>Ждём вас в {{город}}!</p>");
  EXPECT_FALSE(app->config.smtp_host.empty());
  EXPECT_TRUE(core::is_valid_email(app->config.smtp_from_email));
  // Only the settings in memory change.
  EXPECT_EQ(*core::AppConfig::load_from_file(data() / "config.toml"), test::quiet_config());
  EXPECT_TRUE(fakes_.threads->jobs.empty());
}

// Run with and without `QX_DEMO`, `QX_FILL` gives the same 47 pending phones and a stopped run
// with zero progress.
TEST_F(Switches, FillAloneAndOverDemo) {
  for (const bool with_demo : {false, true}) {
    SCOPED_TRACE(with_demo ? "QX_DEMO and QX_FILL" : "QX_FILL");
    std::map<std::string, std::string> env = {{"QX_FILL", "1"}};
    if (with_demo) env["QX_DEMO"] = "1";
    auto app = start(env);
    ASSERT_EQ(app->phones.size(), 47u);
    EXPECT_EQ(app->phones[7], "+7(960)603-34-77");
    EXPECT_EQ(app->phone_status, std::vector<RecipientStatus>(47, RecipientStatus::Pending));
    EXPECT_TRUE(app->message.starts_with("Здравствуйте! 🎉 Мы открыли новую точку ZorvikCoffee на Тверской, 18."));
    EXPECT_TRUE(app->message.ends_with("Будем рады видеть вас! ☕🚀"));
    EXPECT_FALSE(app->running);
    EXPECT_EQ(app->progress_current, 0u);
    EXPECT_EQ(app->progress_total, 0u);
    // With both switches set, fill replaces the messenger side only, and the demo's 64 e-mail
    // recipients remain.
    EXPECT_EQ(app->emails.size(), with_demo ? 64u : 0u);  // the demo's e-mail data stays
  }
}

// Only the exact lowercase values `max` and `telegram` pick another messenger. `Max` with a
// capital letter, `wa` and an empty value all fall back to WhatsApp.
TEST_F(Switches, MessengerChoice) {
  const std::pair<const char*, Messenger> cases[] = {{"max", Messenger::Max},
                                                     {"telegram", Messenger::Telegram},
                                                     {"wa", Messenger::WhatsApp},
                                                     {"Max", Messenger::WhatsApp},
                                                     {"", Messenger::WhatsApp}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(start({{"QX_MSG", value}})->messenger, expected) << value;
}

TEST_F(Switches, WindowsAndModes) {
  // Each of these switches only needs to be present. Together they turn on wait mode with its
  // template path and open four dialogs. The template-help and Avito-warning dialogs, which no
  // switch here names, stay closed.
  auto app = start({{"QX_WAIT", ""}, {"QX_HELP", ""}, {"QX_VARS", ""}, {"QX_BAN", ""}, {"QX_SMTP", ""}});
  EXPECT_TRUE(app->use_template);
  EXPECT_TRUE(app->wait_for_reply);
  EXPECT_EQ(app->template_path, "/Users/example/база_ожидание.xlsx");
  EXPECT_TRUE(app->show_wait_mode_help);
  EXPECT_TRUE(app->show_variables_help);
  EXPECT_TRUE(app->show_ban_warning);
  EXPECT_TRUE(app->show_smtp_settings);
  EXPECT_TRUE(core::is_valid_email(app->config.smtp_username));
  EXPECT_FALSE(app->show_template_help);
  EXPECT_FALSE(app->show_avito_warning);

  // With an empty environment none of these flags is set and the SMTP user name stays empty, so
  // each one comes from its own switch.
  auto plain = start({});
  EXPECT_FALSE(plain->use_template || plain->wait_for_reply || plain->show_wait_mode_help ||
               plain->show_variables_help || plain->show_ban_warning || plain->show_smtp_settings);
  EXPECT_TRUE(plain->config.smtp_username.empty());
}

// `QX_AVITO` alone opens Websites, but a `QX_SECTION` value, when present, decides instead. An
// unknown value or a wrongly cased one such as `Email` falls back to Messengers.
TEST_F(Switches, SectionAfterAvito) {
  struct Case {
    std::map<std::string, std::string> env;
    Section section;
  };
  const Case cases[] = {
      {{{"QX_AVITO", ""}}, Section::Websites},
      {{{"QX_AVITO", ""}, {"QX_SECTION", "websites"}}, Section::Websites},
      {{{"QX_AVITO", ""}, {"QX_SECTION", "другое"}}, Section::Messengers},
      {{{"QX_SECTION", "email"}}, Section::Email},
      {{{"QX_SECTION", "websites"}}, Section::Websites},
      {{{"QX_SECTION", "autoresponder"}}, Section::Autoresponder},
      {{{"QX_SECTION", "settings"}}, Section::Settings},
      {{{"QX_SECTION", "Email"}}, Section::Messengers},
  };
  for (const Case& c : cases) {
    auto app = start(c.env);
    EXPECT_EQ(app->section, c.section) << (c.env.count("QX_SECTION") ? c.env.at("QX_SECTION") : "(avito)");
  }
  // Even when `QX_SECTION` sends the user to another section, `QX_AVITO` still fills the Avito
  // link and message.
  auto avito = start({{"QX_AVITO", ""}, {"QX_SECTION", "email"}});
  EXPECT_EQ(avito->avito_url, "https://www.avito.ru/severnaya_osetiya/audio_i_video/televizory");
  EXPECT_EQ(avito->avito_message, "{Здравствуйте|Добрый день}! Ваше объявление ещё актуально?");
}

// A variable whose bytes are not valid UTF-8 reads back as `std::nullopt`, exactly like one that
// is not set at all. Any text that is valid comes back unchanged.
TEST(SystemEnvironment, InvalidTextCountsAsUnset) {
#ifdef _WIN32
  GTEST_SKIP() << "sets bytes that are not UTF-8 with POSIX setenv; Windows keeps variables as UTF-16";
#else
  ::setenv("OSTREL_TEST_VALID", "max", 1);
  ::setenv("OSTREL_TEST_INVALID", "\xff", 1);
  ::unsetenv("OSTREL_TEST_UNSET");
  SystemEnvironment env;
  EXPECT_EQ(env.get("OSTREL_TEST_VALID"), "max");
  EXPECT_EQ(env.get("OSTREL_TEST_INVALID"), std::nullopt);
  EXPECT_EQ(env.get("OSTREL_TEST_UNSET"), std::nullopt);
#endif
}

}  // namespace
}  // namespace ostrel::gui::app

namespace ostrel::gui::app {
namespace {

// `messenger_kind` and `messenger_of_kind` are checked as inverses for all three messengers.
TEST(Messengers, TheEnginesNumbersAndBack) {
  const std::pair<Messenger, core::MessengerKind> pairs[] = {{Messenger::WhatsApp, core::MessengerKind::WhatsApp},
                                                             {Messenger::Telegram, core::MessengerKind::Telegram},
                                                             {Messenger::Max, core::MessengerKind::Max}};
  for (const auto& [app, engine] : pairs) {
    EXPECT_EQ(messenger_kind(app), engine);
    EXPECT_EQ(messenger_of_kind(engine), app);
  }
  // The engine-side numbers do not follow the app enum's order: Telegram is 2 and Max is 1. These
  // exact values are therefore pinned here.
  EXPECT_EQ(static_cast<int>(messenger_kind(Messenger::Telegram)), 2);
  EXPECT_EQ(static_cast<int>(messenger_kind(Messenger::Max)), 1);
}

}  // namespace
}  // namespace ostrel::gui::app
