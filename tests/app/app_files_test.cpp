/*
 * Exercises the application's file helpers end to end against real temporary folders: strict JSON
 * parsing that refuses repeated keys, campaign files, the capped newest-first history lists,
 * e-mail templates stored under sanitized file names, site addresses derived from an API address,
 * example workbooks, the contacted ledger and run markers. Each test gets its own TempDir, so no
 * state is shared between tests. RecordingShell stands in for the operating system shell: it
 * records every open and notify call instead of launching anything, and can be switched to fail.
 * Several checks list a folder's names afterwards to prove that a save left nothing beside its
 * target file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "app_files/app_file_texts.h"
#include "app_files/avito_ledger_reset.h"
#include "app_files/campaign.h"
#include "app_files/email_templates.h"
#include "app_files/example_workbooks.h"
#include "app_files/history.h"
#include "app_files/run_marker.h"
#include "app_files/site_page_open.h"
#include "app_files/site_pages.h"
#include "core/avito.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/json_strict.h"
#include "core/template.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app_files {
namespace {

using test::read_all;
using test::TempDir;

// Returns the bare names of one folder level, without recursing. Saves use it to prove that only
// the intended file remains, with no temporary file left beside it.
std::vector<std::string> dir_names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  // Names go through path_to_utf8, so non-ASCII names compare as UTF-8 strings on every platform,
  // including Windows, where paths are wide.
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(core::path_to_utf8(e.path().filename()));
  // directory_iterator yields entries in an unspecified order, so the names are sorted to make the
  // vector comparison deterministic.
  std::sort(out.begin(), out.end());
  return out;
}

// --- Strict JSON ---

TEST(StrictJson, RepeatedKeysAnywhereAreRefused) {
  // One input text and whether parse_json_unique_keys must accept it.
  struct Case {
    const char* text;
    bool ok;
  };
  // A key repeated inside one object is refused at any depth, even with an equal value. The same
  // key in sibling or nested-apart objects is allowed. Empty, truncated or non-JSON text fails,
  // and so does a complete value followed by extra text.
  const Case cases[] = {
      {R"({"a":1,"b":2})", true},
      {R"({"a":1,"a":1})", false},
      {R"([{"x":{"k":1,"k":2}}])", false},
      {R"([{"k":1},{"k":2}])", true},  // the same key in sibling objects is fine
      {R"({"a":{"k":1},"b":{"k":1}})", true},
      {"", false},
      {"{", false},
      {"not json", false},
      {R"({"a":1} trailing)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::parse_json_unique_keys(c.text).ok(), c.ok) << c.text;
  }
  // Pretty output keeps the keys in document order ("z" before "a"), not sorted. It indents by two
  // spaces, puts each array element on its own line and ends with a newline.
  const auto doc = core::parse_json_unique_keys(R"({"z":1,"a":{"y":[1,2]}})");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(core::dump_json_pretty(*doc),
            "{\n  \"z\": 1,\n  \"a\": {\n    \"y\": [\n      1,\n      2\n    ]\n  }\n}\n");
}

// --- Campaigns ---

TEST(CampaignFile, ReadingCases) {
  // want is the expected Campaign, in field order phones, message, messenger, chrome,
  // use_template, template_path, wait_for_reply. That order matches the saved layout checked
  // further down.
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    Campaign want;
  };
  // Repeated phones stay as given, and {} gives a default Campaign. Key order in the text does not
  // matter, and unknown keys are ignored even when nested. Any wrong type (text for a bool, 1 for
  // a bool, null for a text, a number in phones) or a repeated key fails the whole parse. So does
  // a top-level array.
  const Case cases[] = {
      {"only phones", R"({"phones":["1","1","2"]})", true, {{"1", "1", "2"}, "", "", false, false, "", false}},
      {"empty object", "{}", true, {}},
      {"all keys in another layout",
       R"({ "wait_for_reply" : true, "template_path": "C:\\t.xlsx", "use_template": true, "chrome": true,
           "messenger": "max", "message": "Привет 🎉", "phones": [] })",
       true,
       {{}, "Привет 🎉", "max", true, true, "C:\\t.xlsx", true}},
      {"extra key ignored",
       R"({"message":"m","proxy":"x","extra":{"a":[1]}})",
       true,
       {{}, "m", "", false, false, "", false}},
      {"message twice", R"({"message":"a","message":"b"})", false, {}},
      {"phones not a list", R"({"phones":"123"})", false, {}},
      {"phone not a text", R"({"phones":["1",2]})", false, {}},
      {"bool as text", R"({"chrome":"true"})", false, {}},
      {"bool as number", R"({"use_template":1})", false, {}},
      {"message null", R"({"message":null})", false, {}},
      {"text as number", R"({"template_path":5})", false, {}},
      {"array at top", R"([])", false, {}},
      {"not JSON", "phones: 1", false, {}},
  };
  for (const auto& c : cases) {
    auto got = parse_campaign(c.text);
    EXPECT_EQ(got.ok(), c.ok) << c.name;
    // want is compared only when both the result and the expectation succeed, so a failed result
    // is never dereferenced.
    if (got.ok() && c.ok) EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(CampaignFile, MessengerValues) {
  // Only the exact lowercase values "telegram" and "max" select those kinds. Other case forms, the
  // empty string and unknown words fall back to MessengerKind::WhatsApp.
  EXPECT_EQ(messenger_from_campaign_value("telegram"), core::MessengerKind::Telegram);
  EXPECT_EQ(messenger_from_campaign_value("max"), core::MessengerKind::Max);
  for (const char* other : {"Telegram", "wa", "", "MAX", "whatsapp"}) {
    EXPECT_EQ(messenger_from_campaign_value(other), core::MessengerKind::WhatsApp) << other;
  }
  // Round trip: the value written for each kind reads back as the same kind.
  for (auto m : {core::MessengerKind::WhatsApp, core::MessengerKind::Telegram, core::MessengerKind::Max}) {
    EXPECT_EQ(messenger_from_campaign_value(campaign_messenger_value(m)), m);
  }
  // "wa" is neither "telegram" nor "max", so it reads back as the default kind through the
  // fallback, not through a match of its own.
  EXPECT_EQ(campaign_messenger_value(core::MessengerKind::WhatsApp), "wa");
}

TEST(CampaignFile, SavedPrettyInKeyOrderAndReadBack) {
  TempDir dir;
  const auto path = dir / "кампания.json";
  // Cyrillic in the message, in the file name and in the template path checks that UTF-8 passes
  // through unchanged.
  const Campaign c{{"79001234567", "79007654321"}, "Здравствуйте!", "max", true, false, "/t/шаблон.xlsx", true};
  ASSERT_TRUE(save_campaign_file(path, c).ok());
  EXPECT_EQ(read_all(path),
            "{\n"
            "  \"phones\": [\n    \"79001234567\",\n    \"79007654321\"\n  ],\n"
            "  \"message\": \"Здравствуйте!\",\n"
            "  \"messenger\": \"max\",\n"
            "  \"chrome\": true,\n"
            "  \"use_template\": false,\n"
            "  \"template_path\": \"/t/шаблон.xlsx\",\n"
            "  \"wait_for_reply\": true\n"
            "}\n");
  auto back = load_campaign_file(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, c);
  // Only the target file remains, so any temporary file used while saving is gone once the save
  // returns.
  EXPECT_EQ(dir_names(dir.path()), std::vector<std::string>{"кампания.json"});  // no temp left
}

TEST(CampaignFile, FailuresCarryTheTexts) {
  TempDir dir;
  auto missing = load_campaign_file(dir / "missing.json");
  ASSERT_FALSE(missing.ok());
  // A missing file and a file with a repeated key both display the same kCampaignUnreadable text,
  // so the user is not told which case occurred.
  EXPECT_EQ(missing.error().display(), kCampaignUnreadable);
  auto bad = load_campaign_file(dir.write("bad.json", R"({"message":"a","message":"b"})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), kCampaignUnreadable);

  // A plain file named "blocked" stands where the save needs a folder, which forces the write to
  // fail.
  dir.write("blocked", "a file where a folder should be");
  auto saved = save_campaign_file(dir / "blocked/c.json", Campaign{});
  ASSERT_FALSE(saved.ok());
  // The failure text starts with a fixed prefix, and the size check proves some detail follows
  // after it.
  EXPECT_EQ(saved.error().display().rfind("Сохранение кампании: ", 0), 0u) << saved.error().display();
  EXPECT_GT(saved.error().display().size(), std::string("Сохранение кампании: ").size());
}

// --- History ---

HistoryEntry entry(uint64_t n) {
  // Builds distinct, repeatable entries: the date's last digit is n % 10, sent is n/2 and failed
  // is n - n/2, so they always sum to n. For example, entry(7) has total 7, sent 3, failed 4 and
  // report "/r/report_7.xlsx".
  return HistoryEntry{"01.02.2026 10:0" + std::to_string(n % 10), "WhatsApp", n, n / 2, n - n / 2,
                      "/r/report_" + std::to_string(n) + ".xlsx"};
}

TEST(HistoryFile, EntryAndLabels) {
  // A local calendar time built by hand. tm_mon is zero-based, so 2 is the third month, and
  // tm_isdst = -1 lets mktime settle daylight saving itself.
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 7;
  tm.tm_min = 4;
  tm.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  const auto e = make_history_entry(when, history_channel_label(core::MessengerKind::Max), 10, 7, 3,
                                    core::path_from_utf8("/d/Reports/отчёт.xlsx"));
  // The label is day, month, year, hour, minute, each zero-padded, read back in local time from
  // the same instant mktime produced.
  EXPECT_EQ(e, (HistoryEntry{"05.03.2026 07:04", "Max", 10, 7, 3, "/d/Reports/отчёт.xlsx"}));
  EXPECT_EQ(history_channel_label(core::MessengerKind::WhatsApp), "WhatsApp");
  EXPECT_EQ(history_channel_label(core::MessengerKind::Telegram), "Telegram");
  // Both history lists sit directly in the data folder, under fixed file names.
  EXPECT_EQ(history_path("/d"), std::filesystem::path("/d/history.json"));
  EXPECT_EQ(email_history_path("/d"), std::filesystem::path("/d/email_history.json"));
}

TEST(HistoryFile, ReadingCases) {
  const std::string good = R"({"date":"d","messenger":"Email","total":3,"sent":2,"failed":1,"report_path":"r"})";
  struct Case {
    std::string name;
    std::string text;
    bool ok;
  };
  // All six keys are required and extra keys are ignored. Counts must be non-negative whole
  // numbers, not fractions or text, and date must be text. A repeated key fails, as does any
  // non-object element in the list or an object at the top level.
  const std::vector<Case> cases = {
      {"empty list", "[]", true},
      {"one entry", "[" + good + "]", true},
      {"extra key", R"([{"x":0,"date":"d","messenger":"m","total":0,"sent":0,"failed":0,"report_path":""}])", true},
      {"lacks report_path", R"([{"date":"d","messenger":"m","total":1,"sent":1,"failed":0}])", false},
      {"lacks date", R"([{"messenger":"m","total":1,"sent":1,"failed":0,"report_path":"r"}])", false},
      {"negative count", R"([{"date":"d","messenger":"m","total":-1,"sent":0,"failed":0,"report_path":"r"}])", false},
      {"fraction", R"([{"date":"d","messenger":"m","total":1.5,"sent":0,"failed":0,"report_path":"r"}])", false},
      {"count as text", R"([{"date":"d","messenger":"m","total":"1","sent":0,"failed":0,"report_path":"r"}])", false},
      {"date as number", R"([{"date":1,"messenger":"m","total":1,"sent":0,"failed":0,"report_path":"r"}])", false},
      {"key twice", R"([{"date":"d","date":"d","messenger":"m","total":1,"sent":0,"failed":0,"report_path":"r"}])",
       false},
      {"entry not an object", "[" + good + ",1]", false},
      {"object at top", good, false},
      {"not JSON", "[", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_history(c.text).ok(), c.ok) << c.name;

  // The largest uint64_t value is accepted and kept exactly, so counts are read as unsigned 64-bit
  // integers.
  auto big = parse_history(
      R"([{"date":"d","messenger":"m","total":18446744073709551615,"sent":0,"failed":0,"report_path":"r"}])");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->front().total, UINT64_MAX);
}

TEST(HistoryFile, NewestFirstAtMostOneHundred) {
  TempDir dir;
  const auto path = history_path(dir.path());
  std::vector<HistoryEntry> hundred;
  // Builds the list newest first: index 0 is entry(100). The loop ends once i reaches 0, because
  // the i >= 1 test fails there before any wrap-around can matter.
  for (uint64_t i = 100; i >= 1; --i) hundred.push_back(entry(i));  // entry(100) newest
  // The file is seeded directly with history_to_json, bypassing push_history_entry, so the cap
  // below is checked on a list that is already full.
  ASSERT_TRUE(core::write_file_atomic(path, history_to_json(hundred)).ok());
  ASSERT_EQ(load_history_file(path).size(), 100u);

  // Pushing onto 100 entries inserts at the front and trims to 100, so the 101st, entry(1), is
  // dropped.
  ASSERT_TRUE(push_history_entry(path, entry(101)).ok());
  const auto after = load_history_file(path);
  ASSERT_EQ(after.size(), 100u);
  EXPECT_EQ(after.front(), entry(101));
  EXPECT_EQ(after[1], entry(100));
  EXPECT_EQ(after.back(), entry(2));  // entry(1), the oldest, is gone
  // A readable file is not copied to .bak when it is rewritten.
  EXPECT_FALSE(std::filesystem::exists(dir / "history.json.bak"));

  // Pretty, keys in record order.
  TempDir one;
  // Pushing to a file that does not exist yet creates it holding just this entry.
  ASSERT_TRUE(push_history_entry(one / "email_history.json", HistoryEntry{"d", "Email", 2, 1, 1, "/r.xlsx"}).ok());
  // Keys are written in the record's field order: date, messenger, total, sent, failed,
  // report_path.
  EXPECT_EQ(read_all(one / "email_history.json"),
            "[\n  {\n    \"date\": \"d\",\n    \"messenger\": \"Email\",\n    \"total\": 2,\n    \"sent\": 1,\n"
            "    \"failed\": 1,\n    \"report_path\": \"/r.xlsx\"\n  }\n]\n");
  EXPECT_EQ(dir_names(one.path()), std::vector<std::string>{"email_history.json"});
}

// An entry of a run is added once however often the run's end or the start after it is done
// again; entries of no known run are added each time, as before.
TEST(HistoryFile, AnEntryOfARunIsAddedOnce) {
  TempDir dir;
  const auto path = history_path(dir.path());
  HistoryEntry of_run = entry(3);
  // run names the run this entry belongs to; entries built by entry() leave it empty.
  of_run.run = "Ход_рассылки_14_06_2025_10_30_.txt";
  ASSERT_TRUE(push_history_entry(path, of_run).ok());
  HistoryEntry again = of_run;
  again.date = "01.02.2026 11:00";
  // same run, different date: not added again.
  ASSERT_TRUE(push_history_entry(path, again).ok());
  HistoryEntry other = of_run;
  other.run = "Ход_рассылки_14_06_2025_10_30_2_.txt";
  // A different run value counts as a new run, so this entry is added.
  ASSERT_TRUE(push_history_entry(path, other).ok());
  ASSERT_TRUE(push_history_entry(path, entry(4)).ok());
  ASSERT_TRUE(push_history_entry(path, entry(4)).ok());
  // Newest first: both run-less entry(4) pushes are kept, while `again` is absent. The stored
  // of_run keeps its first date, because it compares equal to the original.
  EXPECT_EQ(load_history_file(path), (std::vector<HistoryEntry>{entry(4), entry(4), other, of_run}));
  // The run field appears in the written JSON for entries that carry one.
  EXPECT_NE(read_all(path).find("\"run\": \"Ход_рассылки_14_06_2025_10_30_.txt\""), std::string::npos);
}

// What the window says of a report it cannot open: a workbook gone, one never written, and a run
// cut off before its workbook whose list of sends that went is gone or was never begun.
TEST(HistoryFile, TheWordsForAReportNotFound) {
  // The message depends on report_path. An empty path means the report was never written, and an
  // .xlsx path means the workbook is gone. A .txt path gives one message when sent is above zero
  // and another when sent and failed are both zero.
  EXPECT_STREQ(history_report_missing(HistoryEntry{"d", "WhatsApp", 3, 2, 1, ""}), kHistoryReportNotWritten);
  EXPECT_STREQ(history_report_missing(HistoryEntry{"d", "WhatsApp", 3, 2, 1, "/d/Reports/Рассылка_1.xlsx"}),
               kHistoryReportGone);
  EXPECT_STREQ(history_report_missing(HistoryEntry{"d", "WhatsApp", 3, 2, 1, "/d/Reports/Успешно_1.txt"}),
               kHistorySentListGone);
  EXPECT_STREQ(history_report_missing(HistoryEntry{"d", "WhatsApp", 3, 0, 0, "/d/Reports/Успешно_1.txt"}),
               kHistoryNoSentList);
}

TEST(HistoryFile, UnparsableFileIsKeptAsBak) {
  struct Case {
    const char* name;
    const char* content;
  };
  // Each content is unusable as a list of history entries, for a different reason: a missing key,
  // broken JSON, or an object at the top level.
  const Case cases[] = {
      {"lacks report_path", R"([{"date":"d","messenger":"m","total":1,"sent":1,"failed":0}])"},
      {"not JSON", "[{\"date\": \"d\", trunc"},
      {"wrong shape", R"({"entries":[]})"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir.write("history.json", c.content);
    // Unreadable content loads as an empty list rather than an error.
    EXPECT_TRUE(load_history_file(path).empty()) << c.name;
    ASSERT_TRUE(push_history_entry(path, entry(7)).ok()) << c.name;
    EXPECT_EQ(load_history_file(path), std::vector<HistoryEntry>{entry(7)}) << c.name;
    // Pushing over unreadable content keeps the old bytes verbatim in history.json.bak; the new
    // list then holds only the pushed entry.
    EXPECT_EQ(read_all(dir / "history.json.bak"), c.content) << c.name;
  }
  // A missing file simply starts the list.
  TempDir fresh;
  ASSERT_TRUE(push_history_entry(history_path(fresh.path()), entry(1)).ok());
  EXPECT_EQ(load_history_file(history_path(fresh.path())).size(), 1u);
  // A missing file is not unreadable content, so no .bak is made.
  EXPECT_FALSE(std::filesystem::exists(fresh / "history.json.bak"));
}

TEST(HistoryFile, WriteFailureIsReportedAndReadFailureGivesEmpty) {
  TempDir dir;
  // A folder at the file's path makes both reading and writing fail.
  std::filesystem::create_directories(dir / "history.json");  // a folder where the file should be
  // Loading hides the read failure behind an empty list, while pushing reports its write failure.
  EXPECT_TRUE(load_history_file(dir / "history.json").empty());
  EXPECT_FALSE(push_history_entry(dir / "history.json", entry(1)).ok());
}

// --- E-mail templates ---

TEST(EmailTemplates, Starters) {
  const auto& s = email_starter_templates();
  // Exactly three starters, in a fixed order with fixed names and subjects.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].name, "Промо-акция");
  EXPECT_EQ(s[0].subject, "🎉 Специальное предложение для вас");
  EXPECT_EQ(s[1].name, "Анонс / новость");
  EXPECT_EQ(s[1].subject, "Важная новость от нашей компании");
  EXPECT_EQ(s[2].name, "Простое письмо");
  EXPECT_EQ(s[2].subject, "Здравствуйте!");
  for (const auto& t : s) {
    // Every starter is a whole HTML document: it starts with the doctype and a Russian-language
    // html tag, greets with the {{имя}} placeholder and closes with </html>.
    EXPECT_EQ(t.html.rfind("<!DOCTYPE html>\n<html lang=\"ru\">", 0), 0u) << t.name;
    EXPECT_NE(t.html.find("Здравствуйте, {{имя}}!"), std::string::npos) << t.name;
    EXPECT_NE(t.html.find("</html>"), std::string::npos) << t.name;
  }
  // Fixed text, code and colour pieces that the first starter's HTML must contain.
  for (const char* piece : {"Только до конца недели! 🎉", "Скидка 20% на весь ассортимент", "ZORVIK20",
                            "Перейти в каталог", "© Ваша компания", "#f4f6fa", "#2A6FDB", "#1D55B8", "#F28A1C"}) {
    EXPECT_NE(s[0].html.find(piece), std::string::npos) << piece;
  }
  for (const char* piece : {"Новость", "Мы запускаем кое-что важное", "Подробности доступны на нашем сайте.",
                            "Узнать больше", "© Ваша компания"}) {
    EXPECT_NE(s[1].html.find(piece), std::string::npos) << piece;
  }
  // The third starter carries its styling inline on the body.
  EXPECT_NE(s[2].html.find("margin:0;padding:24px;background:#ffffff;font-family:Arial,Helvetica,sans-serif;"
                           "color:#222;font-size:15px;line-height:1.6;"),
            std::string::npos);
  EXPECT_NE(s[2].html.find("С уважением,<br>Ваша компания"), std::string::npos);
}

TEST(EmailTemplates, FileStems) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Акция 1/2: июнь  ", "Акция 1_2_ июнь"},
      {"a\\b", "a_b"},
      {"Что? *Да*", "Что_ _Да_"},
      {"\"q\" <x> |y|", "_q_ _x_ _y_"},
      {"tab\there", "tab_here"},
      {"CON", "CON_"},
      {"nul", "nul_"},
      {"Com1", "Com1_"},
      {"LPT9.txt", "LPT9_.txt"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"конец.", "конец_"},
      {"Простое письмо", "Простое письмо"},
  };
  for (const auto& [name, stem] : cases) {
    EXPECT_EQ(email_template_file_stem(name), stem) << name;
    // The stem of a stem is itself, so a name shown in the list maps back to its own file.
    EXPECT_EQ(email_template_file_stem(stem), stem) << "a listed name finds its own file: " << stem;
  }
}

TEST(EmailTemplates, SaveListLoad) {
  TempDir data;
  // A data folder without the templates subfolder lists as empty rather than failing.
  EXPECT_TRUE(list_email_templates(data.path()).empty());  // no folder yet

  // The bool inside the result says whether anything was written.
  auto saved = save_email_template(data.path(), "  Акция 1/2: июнь  ", "Тема", "<p>Текст</p>");
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(*saved);
  const auto file = email_templates_dir(data.path()) / core::path_from_utf8("Акция 1_2_ июнь.json");
  // The file is named by the stem, while the stored name is the trimmed original, so it can still
  // contain "/" and ":".
  EXPECT_EQ(read_all(file),
            "{\n  \"name\": \"Акция 1/2: июнь\",\n  \"subject\": \"Тема\",\n  \"html\": \"<p>Текст</p>\"\n}\n");
  // The list gives file stems, not the names stored inside the files.
  EXPECT_EQ(list_email_templates(data.path()), std::vector<std::string>{"Акция 1_2_ июнь"});
  const auto loaded = load_email_template(data.path(), "Акция 1_2_ июнь");
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  EXPECT_EQ(loaded->subject, "Тема");
  EXPECT_EQ(loaded->html, "<p>Текст</p>");

  // A blank name does nothing.
  auto blank = save_email_template(data.path(), " \t ", "s", "h");
  ASSERT_TRUE(blank.ok());
  // A name that is blank after trimming is a successful no-op that reports false.
  EXPECT_FALSE(*blank);

  // A saved file under a starter's name is listed, but the starter wins on loading.
  ASSERT_TRUE(save_email_template(data.path(), "Простое письмо", "своя", "своё").ok());
  // Loading a starter's name returns the built-in starter, even though a saved file with that stem
  // exists and is listed.
  EXPECT_EQ(load_email_template(data.path(), "Простое письмо").value(), email_starter_templates()[2]);

  // Other extensions, a template without html, bad JSON and a bad UTF-8 stem.
  const auto dir = email_templates_dir(data.path());
  // A mixed-case extension, a template lacking html, a repeated key, a wrong html type, a non-JSON
  // extension, an invalid UTF-8 file name and a subfolder.
  data.write("EmailTemplates/notes.JSON", R"({"name":"n","subject":"s","html":"h"})");
  data.write("EmailTemplates/без html.json", R"({"name":"n","subject":"s"})");
  data.write("EmailTemplates/дважды.json", R"({"name":"n","subject":"s","html":"h","html":"h"})");
  data.write("EmailTemplates/число.json", R"({"name":"n","subject":"s","html":5})");
  data.write("EmailTemplates/readme.txt", "x");
#ifndef _WIN32  // (a Windows name is UTF-16: there a lone surrogate is what is not text)
  data.write(std::string("EmailTemplates/bad\xff.json"), R"({"name":"n","subject":"s","html":"h"})");
#endif
  std::filesystem::create_directories(dir / "b_folder");
  // Only regular files ending in lowercase ".json" with a valid UTF-8 stem are listed, whether or
  // not they parse. The order is byte order of the UTF-8 names, so uppercase Cyrillic sorts before
  // lowercase.
  EXPECT_EQ(list_email_templates(data.path()),
            (std::vector<std::string>{"Акция 1_2_ июнь", "Простое письмо", "без html", "дважды", "число"}));
  // Each one that cannot be read says which file and why.
  const std::vector<std::pair<std::string, std::string>> unreadable = {
      {"без html", "Шаблон «без html» не загружен: файл без html.json не читается как шаблон ("},
      {"дважды", "Шаблон «дважды» не загружен: файл дважды.json не читается как шаблон ("},
      {"число", "Шаблон «число» не загружен: файл число.json не читается как шаблон ("},
#ifndef _WIN32  // (Windows names ignore case: there notes.JSON is notes.json)
      {"notes", "Шаблон «notes» не загружен: файл notes.json не читается как шаблон ("},
#endif
      {"нет такого", "Шаблон «нет такого» не загружен: файл нет такого.json не читается как шаблон ("},
  };
  for (const auto& [name, told] : unreadable) {
    SCOPED_TRACE(name);
    const auto refused = load_email_template(data.path(), name);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().display().starts_with(told)) << refused.error().display();
    EXPECT_TRUE(refused.error().display().ends_with("). Тема и текст письма оставлены как были."))
        << refused.error().display();
  }
}

TEST(EmailTemplates, ANameWhoseFileHoldsAnotherTemplateIsRefused) {
  struct Case {
    const char* first;
    const char* second;  // same file as the first
  };
  // Each pair differs only in characters the stem replaces, so both names share one file.
  const Case cases[] = {
      {"Акция: май", "Акция? май"},
      {"Акция/май", "Акция\\май"},
      {"Итоги.", "Итоги_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    TempDir data;
    ASSERT_TRUE(save_email_template(data.path(), c.first, "первая", "1").ok());
    const auto file = email_template_file(data.path(), c.first);
    ASSERT_EQ(file, email_template_file(data.path(), c.second));
    const std::string before = read_all(file);
    // The second name is refused because the file already holds a template saved under another
    // name. The error cites that first name in «», and the file stays byte for byte the same.
    auto refused = save_email_template(data.path(), c.second, "вторая", "2");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().display().find(std::string("«") + c.first + "»"), std::string::npos)
        << refused.error().display();
    EXPECT_EQ(read_all(file), before);
    // The same name replaces its own template.
    ASSERT_TRUE(save_email_template(data.path(), std::string("  ") + c.first, "снова", "3").ok());
    EXPECT_EQ(load_saved_email_template(data.path(), c.first)->subject, "снова");
  }
  // A file there that is no template is not written over either.
  TempDir data;
  // Content that does not read as a template is never written over, whatever name is used.
  data.write("EmailTemplates/Заметки.json", "мои заметки, не JSON");
  auto refused = save_email_template(data.path(), "Заметки", "s", "h");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().display().find("не читается как шаблон"), std::string::npos);
  EXPECT_EQ(read_all(data / "EmailTemplates/Заметки.json"), "мои заметки, не JSON");
}

TEST(EmailTemplates, WriteFailureIsReported) {
  TempDir data;
  // A file where the templates folder should be makes saving fail and listing come back empty.
  data.write("EmailTemplates", "a file where the folder should be");
  EXPECT_FALSE(save_email_template(data.path(), "x", "s", "h").ok());
  EXPECT_TRUE(list_email_templates(data.path()).empty());
}

// --- Site pages ---

TEST(SitePages, RootAndAddresses) {
  // site_base cuts at the first "/api/" segment, then strips trailing slashes. "/api" without a
  // slash after it, or "/apix", is kept. With "/base/api/x/api/y" the first "/api/" wins, giving
  // ".../base".
  const std::pair<const char*, const char*> cases[] = {
      {"https://site.example/api/v1/license", "https://site.example"},
      {"https://site.example/api/", "https://site.example"},
      {"https://site.example///", "https://site.example"},
      {"https://site.example/base/api/x/api/y", "https://site.example/base"},
      {"https://site.example/apix", "https://site.example/apix"},
      {"https://site.example/api", "https://site.example/api"},
      {"", ""},
      {"///", ""},
  };
  for (const auto& [in, root] : cases) EXPECT_EQ(site_base(in), root) << in;
  // An empty base yields the relative path "/help".
  EXPECT_EQ(help_page_url(""), "/help");
  EXPECT_EQ(help_page_url("https://s.example/api/v1"), "https://s.example/help");
  EXPECT_EQ(recommendations_page_url("https://s.example/"), "https://s.example/recommendations");
  // The version document and selectors file always sit under "/api/" of the derived root, whatever
  // path the input had after it.
  EXPECT_EQ(version_document_url("https://s.example/api/x"), "https://s.example/api/version.json");
  EXPECT_EQ(selectors_file_url("https://s.example"), "https://s.example/api/selectors.json");
}

// Records every open target, including ones it then fails, and each notify as "title|body".
// Setting fail makes open return the error "no handler".
class RecordingShell final : public os::Shell {
 public:
  core::Status open(std::string_view target) override {
    opened.emplace_back(target);
    if (fail) return core::make_error("no handler");
    return core::ok_status();
  }
  void notify(std::string_view title, std::string_view body) override {
    notes.emplace_back(std::string(title) + "|" + std::string(body));
  }
  bool fail = false;
  std::vector<std::string> opened;
  std::vector<std::string> notes;
};

TEST(SitePages, OpeningAndItsFailureTexts) {
  RecordingShell shell;
  EXPECT_TRUE(open_help_site("https://s.example/api/v2", shell).ok());
  EXPECT_TRUE(open_recommendations("https://s.example/", shell).ok());
  // Each helper opens the page derived from the address it is given, in call order.
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"https://s.example/help", "https://s.example/recommendations"}));
  shell.fail = true;
  auto help = open_help_site("x", shell);
  ASSERT_FALSE(help.ok());
  // The failure text is a fixed prefix followed by the shell's own error text.
  EXPECT_EQ(help.error().display(), "Не удалось открыть справку: no handler");
  auto rec = open_recommendations("x", shell);
  ASSERT_FALSE(rec.ok());
  EXPECT_EQ(rec.error().display(), "Не удалось открыть рекомендации: no handler");
}

// --- Example workbooks ---

TEST(ExampleWorkbooks, WrittenAnewAndOpened) {
  TempDir data;
  RecordingShell shell;
  const auto broadcast = example_workbook_path(data.path(), ExampleWorkbook::Broadcast);
  const auto wait = example_workbook_path(data.path(), ExampleWorkbook::WaitForReply);
  // Both example workbooks live in a Templates folder under the data folder, under fixed names.
  EXPECT_EQ(broadcast, data / "Templates" / core::path_from_utf8("пример_шаблон.xlsx"));
  EXPECT_EQ(wait, data / "Templates" / core::path_from_utf8("пример_ожидание.xlsx"));

  ASSERT_TRUE(open_example_workbook(data.path(), ExampleWorkbook::Broadcast, shell).ok());
  ASSERT_TRUE(open_example_workbook(data.path(), ExampleWorkbook::WaitForReply, shell).ok());
  // Opening writes the workbook and then hands its UTF-8 path to the shell.
  EXPECT_EQ(shell.opened, (std::vector<std::string>{core::path_to_utf8(broadcast), core::path_to_utf8(wait)}));
  // The written files must load as their own template kinds: broadcast rows and wait-for-reply
  // respectively.
  EXPECT_TRUE(core::load_template_rows(broadcast, false).ok());
  EXPECT_TRUE(core::load_wait_reply_template(wait, false).ok());

  // The user's edits are discarded by the next press.
  const std::string first = read_all(broadcast);
  ASSERT_TRUE(core::write_file_atomic(broadcast, "edited").ok());
  // Writing again replaces whatever is on disk, so the user's edits are lost by design.
  ASSERT_TRUE(write_example_workbook(data.path(), ExampleWorkbook::Broadcast).ok());
  EXPECT_NE(read_all(broadcast), "edited");
  EXPECT_TRUE(core::load_template_rows(broadcast, false).ok());

  shell.fail = true;
  auto open_failed = open_example_workbook(data.path(), ExampleWorkbook::Broadcast, shell);
  ASSERT_FALSE(open_failed.ok());
  // A failure to open and a failure to create the workbook carry different prefixes, so the
  // message shows which step failed.
  EXPECT_EQ(open_failed.error().display(), "Не удалось открыть пример шаблона: no handler");

  TempDir blocked;
  blocked.write("Templates", "a file where the folder should be");
  auto create_failed = open_example_workbook(blocked.path(), ExampleWorkbook::WaitForReply, shell);
  ASSERT_FALSE(create_failed.ok());
  EXPECT_EQ(create_failed.error().display().rfind("Не удалось создать пример шаблона: ", 0), 0u)
      << create_failed.error().display();
}

// --- The Avito ledger ---

TEST(AvitoLedger, ClearedAndItsFailureReported) {
  TempDir data;
  const auto path = avito_ledger_path(data.path());
  // The ledger file's path is fixed relative to the data folder.
  EXPECT_EQ(path, data / "Avito/contacted.json");
  data.write("Avito/contacted.json", R"(["https://a.example/1","https://a.example/2"])");
  ASSERT_TRUE(clear_avito_ledger(data.path()).ok());
  // Clearing leaves the file in place with no keys, rather than deleting it.
  EXPECT_TRUE(core::ContactedLedger::load(path).keys.empty());
  EXPECT_TRUE(std::filesystem::exists(path));

  TempDir fresh;  // no Avito folder yet
  ASSERT_TRUE(clear_avito_ledger(fresh.path()).ok());
  // Clearing creates the missing folder and an empty ledger file.
  EXPECT_TRUE(std::filesystem::exists(avito_ledger_path(fresh.path())));

  TempDir blocked;
  // A folder at the ledger's path cannot be replaced by a file, so clearing must fail with its
  // fixed prefix.
  std::filesystem::create_directories(blocked / "Avito/contacted.json");  // cannot be replaced by a file
  auto failed = clear_avito_ledger(blocked.path());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display().rfind("Авито: не удалось очистить журнал «уже писали»: ", 0), 0u)
      << failed.error().display();
}

// A run's marker keeps the runs of its line and what its end writes; a list of runs that is no
// list is refused, and a marker of a version that kept none reads as one that does not know.
TEST(RunMarkerFile, ARunsMarkerReadsBackWithItsLineAndItsEnd) {
  TempDir dir;
  const auto path = dir / "running_broadcast.json";
  RunMarker marker;
  marker.label = "WhatsApp";
  marker.started = "15.06.2025 09:00";
  marker.total = 2;
  marker.success_lines = "Reports/Успешно_15_06_2025_09_00_.txt";
  marker.reject_lines = "Reject/Отказы_15_06_2025_09_00_.txt";
  marker.progress_lines = "Logs/Ход_рассылки_15_06_2025_09_00_.txt";
  marker.written_to = "Reports/Уже_писали_15_06_2025_09_00_.txt";
  // line_runs is optional: here it is set to one earlier run of the line, with its start, progress
  // file and reject list.
  marker.line_runs = std::vector<core::WorkLineRun>{
      {"14.06.2025 10:30", "Logs/Ход_рассылки_14_06_2025_10_30_.txt", "C:/отказники.txt"}};
  marker.ended = "15.06.2025 09:05";
  marker.report = "Reports/Рассылка_15_06_2025_09_05.xlsx";
  marker.reject_list = "Reject/Отказы_Рассылка_15_06_2025_09_05.txt";
  ASSERT_TRUE(write_run_marker(path, marker).ok());
  const auto read = read_run_marker(path);
  ASSERT_TRUE(read.ok()) << read.error().display();
  // Every field, including the optional line_runs and the end fields, survives a write followed by
  // a read.
  EXPECT_EQ(*read, marker);

  const std::string older =
      R"({"label": "Email", "started": "14.06.2025 10:30", "total": 1, "success_lines": "a", "reject_lines": "b"})";
  ASSERT_TRUE(core::write_file_atomic(path, older).ok());
  const auto old = read_run_marker(path);
  ASSERT_TRUE(old.ok()) << old.error().display();
  // A marker written without line_runs reads back as not set, as opposed to an empty list, and
  // ended reads back as empty text.
  EXPECT_FALSE(old->line_runs);
  EXPECT_TRUE(old->ended.empty());

  for (const char* runs : {R"("line_runs": 5)", R"("line_runs": [{"started": "x"}])", R"("line_runs": ["x"])"}) {
    SCOPED_TRACE(runs);
    // Replaces the closing brace of the older marker with a line_runs field. A number, an element
    // holding only "started", and a non-object element must each make the whole read fail.
    ASSERT_TRUE(core::write_file_atomic(path, older.substr(0, older.size() - 1) + ", " + runs + "}").ok());
    EXPECT_FALSE(read_run_marker(path).ok());
  }
}

}  // namespace
}  // namespace ostrel::gui::app_files
