/*
 * Tests AppConfig's reading and writing of its TOML settings file through a SecretProtector, with
 * FakeProtector standing in so the stored password form is predictable. load_from_file is strict:
 * a wrong type, an out-of-range number, a duplicate key or a syntax error fails the whole load,
 * with a cause naming the key. load_tolerant keeps the default for each bad value and lists the
 * rejections with their lines; it fails only on text it cannot parse or a missing required key.
 * save_to_file writes all 41 known keys in a fixed order and protects a non-empty password as
 * "protected:" plus base64 of the protector's blob. The written file is checked against Python's
 * tomllib.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/base64.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/files/toml_readback.h"
#include "support/processes/linux_only.h"

namespace ostrel::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using test::read_with_tomllib;

// Protects by reversing the text behind a tag; can be told to fail either way.
class FakeProtector : public platform::SecretProtector {
 public:
  // Flags that let a test force the keyring to fail in either direction.
  bool fail_protect = false;
  bool fail_unprotect = false;

  Result<std::string> protect(std::string_view plain) override {
    if (fail_protect) return make_error("no keyring");
    // The protected form is "fake:" followed by the plain text reversed; for example, "abc"
    // becomes "fake:cba".
    return "fake:" + std::string(plain.rbegin(), plain.rend());
  }
  Result<std::string> unprotect(std::string_view blob) override {
    // Any blob without the "fake:" tag is refused, as a value made by some other protector would
    // be.
    if (fail_unprotect || !blob.starts_with("fake:")) return make_error("not ours");
    blob.remove_prefix(5);
    return std::string(blob.rbegin(), blob.rend());
  }
};

// The exact text save_to_file is expected to store for a password: "protected:" plus base64 of the
// fake blob. It dereferences the result unchecked, so call it only while fail_protect is false.
std::string stored_form(FakeProtector& p, const std::string& plain) {
  return "protected:" + base64_encode(*p.protect(plain));
}

// The four keys whose absence fails a load. Tests splice this text with substr(0, 19) and
// substr(19); 19 is the length of the first line, country_code = "7" with its newline, so
// substr(19) is the text without country_code.
const std::string kRequired =
    "country_code = \"7\"\n"
    "local_number_length = 10\n"
    "vip_full_number_mode = false\n"
    "webdriver_url = \"http://127.0.0.1\"\n";

// The 41 settings as the file must hold them, in their order.
ordered_json expected_json(const AppConfig& c, const std::string& stored_password) {
  // ordered_json keeps insertion order, so this sequence also fixes the key order the tomllib
  // comparison demands. The password slot takes the stored protected form, not the plain text.
  ordered_json j = ordered_json::object();
  j["country_code"] = c.country_code;
  j["local_number_length"] = c.local_number_length;
  j["vip_full_number_mode"] = c.vip_full_number_mode;
  j["webdriver_url"] = c.webdriver_url;
  j["auto_manage_webdriver"] = c.auto_manage_webdriver;
  j["server_url"] = c.server_url;
  j["persistent_browser_profile"] = c.persistent_browser_profile;
  j["pause_min"] = c.pause_min;
  j["pause_max"] = c.pause_max;
  j["notify_on_finish"] = c.notify_on_finish;
  j["daily_limit"] = c.daily_limit;
  j["check_updates"] = c.check_updates;
  j["batch_size"] = c.batch_size;
  j["batch_pause_secs"] = c.batch_pause_secs;
  j["window_enabled"] = c.window_enabled;
  j["window_from"] = c.window_from;
  j["window_to"] = c.window_to;
  j["update_selectors"] = c.update_selectors;
  j["dark_mode"] = c.dark_mode;
  j["smtp_host"] = c.smtp_host;
  j["smtp_port"] = c.smtp_port;
  j["smtp_encryption"] = c.smtp_encryption;
  j["smtp_username"] = c.smtp_username;
  j["smtp_password"] = stored_password;
  j["smtp_from_email"] = c.smtp_from_email;
  j["smtp_from_name"] = c.smtp_from_name;
  j["smtp_reply_to"] = c.smtp_reply_to;
  j["email_pause_min"] = c.email_pause_min;
  j["email_pause_max"] = c.email_pause_max;
  j["email_batch_size"] = c.email_batch_size;
  j["email_batch_pause_secs"] = c.email_batch_pause_secs;
  j["email_daily_limit"] = c.email_daily_limit;
  j["email_unsubscribe"] = c.email_unsubscribe;
  j["email_unsubscribe_text"] = c.email_unsubscribe_text;
  j["ban_warning_dismissed"] = c.ban_warning_dismissed;
  j["avito_pause_min"] = c.avito_pause_min;
  j["avito_pause_max"] = c.avito_pause_max;
  j["avito_msg_limit"] = c.avito_msg_limit;
  j["avito_daily_limit"] = c.avito_daily_limit;
  j["avito_dedup"] = c.avito_dedup;
  j["avito_warning_dismissed"] = c.avito_warning_dismissed;
  return j;
}

// Collects keys in object order, so an ordering mismatch fails even when the contents are equal.
std::vector<std::string> keys_of(const ordered_json& j) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  return keys;
}

TEST(AppConfig, Defaults) {
  const AppConfig c = AppConfig::defaults();
  // defaults() must equal a value-initialised AppConfig, so the member initialisers and defaults()
  // cannot drift apart.
  EXPECT_EQ(c, AppConfig{});
  EXPECT_EQ(default_smtp_encryption(), "starttls");
  EXPECT_EQ(c.smtp_encryption, "starttls");
  EXPECT_EQ(c.server_url, OSTREL_SERVER_URL);
  EXPECT_EQ(c.country_code, "7");
  EXPECT_EQ(c.webdriver_url, "http://127.0.0.1");
  EXPECT_EQ(c.smtp_port, 587);
  EXPECT_EQ(c.avito_pause_max, 60u);
}

// One row of the strict-load table. When loads is false, named_key must appear in the error's
// cause; an empty named_key matches any cause, since find("") returns 0.
struct LoadCase {
  const char* name;
  std::string text;
  bool loads;
  std::string named_key;                        // a failure's cause names this key
  std::function<void(AppConfig&)> expect = {};  // applied to the defaults
};

TEST(AppConfig, LoadEdgeCases) {
  // 4294967295, the largest number a 32-bit setting accepts; the case just above it must fail.
  const std::string u32max = std::to_string(std::numeric_limits<uint32_t>::max());
  const LoadCase cases[] = {
      {"empty file", "", false, "country_code"},
      {"only the required keys", kRequired, true, ""},
      {"required keys held as given, untrimmed",
       "country_code = \" 375 \"\nlocal_number_length = 9\nvip_full_number_mode = true\n"
       "webdriver_url = \"http://10.0.0.5:4444/wd/hub\"\nsmtp_host = \"  smtp.example.ru \"\n"
       "smtp_password = \"  plain pass \"\n",
       true, "",
       [](AppConfig& c) {
         // Values keep their leading and trailing blanks; the loader trims nothing, not even the
         // password.
         c.country_code = " 375 ";
         c.local_number_length = 9;
         c.vip_full_number_mode = true;
         c.webdriver_url = "http://10.0.0.5:4444/wd/hub";
         c.smtp_host = "  smtp.example.ru ";
         c.smtp_password = "  plain pass ";
       }},
      {"vip_full_number_mode missing",
       "country_code = \"7\"\nlocal_number_length = 10\nwebdriver_url = \"http://127.0.0.1\"\n"
       "pause_min = 1\npause_max = 2\nsmtp_host = \"h\"\ndark_mode = true\n",
       false, "vip_full_number_mode"},
      {"first missing required key named", "country_code = \"7\"\n", false, "local_number_length"},
      {"unknown keys of every kind anywhere in the root",
       "zzz = \"text\"\n" + kRequired.substr(0, 19) + "unknown_int = 5\n" + kRequired.substr(19) +
           "arr = [1, \"a\", [2]]\n"
           "inline = { pause_min = 1, x = \"y\" }\n"
           "when = 2024-01-01T10:00:00Z\n"
           "dotted.key = 1\n"
           "pause_max = 30\n"
           "f = 1.5\n"
           "[extra]\npause_min = 1\ncountry_code = \"9\"\n"
           "[[list]]\na = 1\n",
       true, "", [](AppConfig& c) { c.pause_max = 30; }},
      {"key differing in letter case", kRequired + "Pause_min = 1\nPAUSE_MIN = 2\n", true, ""},
      {"quoted key is the same key", kRequired + "\"pause_min\" = 6\n", true, "",
       [](AppConfig& c) { c.pause_min = 6; }},
      {"negative number", kRequired + "pause_min = -1\n", false, "pause_min"},
      {"fractional number", kRequired + "pause_min = 1.5\n", false, "pause_min"},
      {"whole float", kRequired + "pause_min = 3.0\n", false, "pause_min"},
      {"exponent", kRequired + "pause_min = 1e3\n", false, "pause_min"},
      {"number in quotes", kRequired + "pause_min = \"5\"\n", false, "pause_min"},
      {"boolean for a number", kRequired + "pause_min = true\n", false, "pause_min"},
      {"above 32 bits", kRequired + "pause_min = 4294967296\n", false, "pause_min"},
      {"32-bit maximum", kRequired + "pause_min = " + u32max + "\n", true, "",
       [](AppConfig& c) { c.pause_min = std::numeric_limits<uint32_t>::max(); }},
      {"hexadecimal integer", kRequired + "daily_limit = 0x10\n", true, "", [](AppConfig& c) { c.daily_limit = 16; }},
      {"port maximum", kRequired + "smtp_port = 65535\n", true, "", [](AppConfig& c) { c.smtp_port = 65535; }},
      {"port above 16 bits", kRequired + "smtp_port = 65536\n", false, "smtp_port"},
      {"negative port", kRequired + "smtp_port = -1\n", false, "smtp_port"},
      {"quoted word as switch", kRequired + "dark_mode = \"true\"\n", false, "dark_mode"},
      {"number as switch", kRequired + "dark_mode = 1\n", false, "dark_mode"},
      {"boolean switch", kRequired + "dark_mode = true\n", true, "", [](AppConfig& c) { c.dark_mode = true; }},
      {"number as text", kRequired + "smtp_host = 5\n", false, "smtp_host"},
      {"number as required text", "country_code = 7\nlocal_number_length = 10\n", false, "country_code"},
      {"date as text", kRequired + "smtp_host = 1979-05-27\n", false, "smtp_host"},
      {"array as text", kRequired + "smtp_host = [\"a\"]\n", false, "smtp_host"},
      {"inline table as text", kRequired + "smtp_host = { a = 1 }\n", false, "smtp_host"},
      {"table as text", kRequired + "[smtp_host]\na = 1\n", false, "smtp_host"},
      {"first wrong value in file order", kRequired + "window_to = \"x\"\npause_min = -1\n", false, "window_to"},
      {"setting given twice", kRequired + "pause_min = 1\npause_min = 2\n", false, ""},
      {"syntax error", kRequired + "pause_min = \n", false, ""},
      {"required key only below a table header",
       "country_code = \"7\"\nlocal_number_length = 10\nvip_full_number_mode = false\n"
       "[section]\nwebdriver_url = \"http://127.0.0.1\"\n",
       false, "webdriver_url"},
      {"setting below a table header keeps its default", kRequired + "[section]\npause_min = 1\n", true, ""},
      {"no relation or range beyond the type",
       kRequired + "pause_min = 20\npause_max = 10\nwindow_from = 30\nwindow_to = 0\nsmtp_port = 0\n", true, "",
       [](AppConfig& c) {
         // pause_min above pause_max, a window that ends before it starts and port 0 all load: the
         // only check is that each value fits its type.
         c.pause_min = 20;
         c.pause_max = 10;
         c.window_from = 30;
         c.window_to = 0;
         c.smtp_port = 0;
       }},
      {"every TOML string form",
       kRequired + "smtp_from_name = 'C:\\dir \"q\"'\n"
                   "email_unsubscribe_text = \"\"\"\nстрока 1\n\\tстрока 2\"\"\"\n"
                   "smtp_reply_to = '''\nraw \\n'''\n"
                   "smtp_username = \"\\u00e9\\U0001F389\"\n",
       true, "",
       [](AppConfig& c) {
         c.smtp_from_name = "C:\\dir \"q\"";
         c.email_unsubscribe_text = "строка 1\n\tстрока 2";
         c.smtp_reply_to = "raw \\n";
         c.smtp_username = "é🎉";
       }},
      {"byte order mark", "\xEF\xBB\xBF" + kRequired, true, ""},
  };
  // One directory and one file name serve every case; each case overwrites config.toml.
  test::TempDir dir;
  FakeProtector protector;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.write("config.toml", c.text);
    auto loaded = AppConfig::load_from_file(path, protector);
    // On an unexpected failure, prints the full error chain so the step that broke is visible.
    ASSERT_EQ(loaded.ok(), c.loads) << (loaded.ok() ? "" : loaded.error().full());
    if (c.loads) {
      AppConfig expected;
      if (c.expect) c.expect(expected);
      EXPECT_EQ(*loaded, expected);
    } else {
      // Every strict failure in this table shows the same parse-step text with the file name; the
      // detail lives only in the cause.
      EXPECT_EQ(loaded.error().display(), "разбор config.toml");
      EXPECT_NE(loaded.error().cause().find(c.named_key), std::string::npos) << loaded.error().full();
    }
  }
}

TEST(AppConfig, ATolerantReadCostsABadValueOnlyItsOwnSetting) {
  test::TempDir dir;
  FakeProtector protector;
  const auto path = dir.write("config.toml",
                              "country_code = \"375\"\n"  // line 1
                              "local_number_length = 10\n"
                              "vip_full_number_mode = false\n"
                              "webdriver_url = \"http://127.0.0.1\"\n"
                              "daily_limit = \"150\"\n"  // line 5
                              "pause_max = -15\n"        // line 6
                              "smtp_host = \"smtp.example.ru\"\n"
                              "smtp_port = 70000\n"  // line 8
                              "email_daily_limit = 40\n");
  // daily_limit is quoted, pause_max is negative and smtp_port needs more than 16 bits. Each is
  // rejected on its own and keeps its default, while the valid values around them still load.
  auto loaded = AppConfig::load_tolerant(path, protector);
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  AppConfig expected;
  expected.country_code = "375";
  expected.smtp_host = "smtp.example.ru";
  expected.email_daily_limit = 40;
  EXPECT_EQ(loaded->config, expected);
  ASSERT_EQ(loaded->rejected.size(), 3u);
  // Each rejection names the key, the range its type accepts and the file line of the bad value,
  // in file order.
  EXPECT_EQ(loaded->rejected[0], "daily_limit: ожидается целое число от 0 до 4294967295 (строка 5)");
  EXPECT_EQ(loaded->rejected[1], "pause_max: ожидается целое число от 0 до 4294967295 (строка 6)");
  EXPECT_EQ(loaded->rejected[2], "smtp_port: ожидается целое число от 0 до 65535 (строка 8)");
  // The strict read still fails at the first of them.
  auto strict = AppConfig::load_from_file(path, protector);
  ASSERT_FALSE(strict.ok());
  // The strict read stops at daily_limit, the first bad value in the file, not at the other two.
  EXPECT_NE(strict.error().cause().find("daily_limit"), std::string::npos);

  // A required key whose value is wrong keeps its default; one that is missing still fails.
  auto bad_required =
      AppConfig::load_tolerant(dir.write("r.toml", "country_code = 7\n" + kRequired.substr(19)), protector);
  ASSERT_TRUE(bad_required.ok()) << bad_required.error().full();
  // country_code = 7 is a number where text is required, so the tolerant read keeps the default
  // string "7" and records one rejection.
  EXPECT_EQ(bad_required->config.country_code, "7");
  EXPECT_EQ(bad_required->rejected, std::vector<std::string>{"country_code: ожидается строка (строка 1)"});
  // Without its first line, kRequired lacks country_code entirely, and even the tolerant read
  // refuses a missing required key.
  EXPECT_FALSE(AppConfig::load_tolerant(dir.write("m.toml", kRequired.substr(19)), protector).ok());
}

TEST(AppConfig, AFileThatCannotBeTakenSaysWhereItBroke) {
  struct Case {
    const char* name;
    std::string text;
    std::string said;  // in the whole error
  };
  const Case cases[] = {
      {"saved in the system's code page", kRequired + "pause_min = 5\nsmtp_from_name = \"\xCA\xEE\xEC\"\n",
       "UTF-8 (строка 6)"},
      {"a key twice", kRequired + "pause_min = 5\npause_min = 6\n", "строка 6"},
      {"a syntax error", kRequired + "pause_min = \n", "строка 5"},
  };
  test::TempDir dir;
  FakeProtector protector;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = AppConfig::load_tolerant(dir.write("config.toml", c.text), protector);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().full().find(c.said), std::string::npos) << loaded.error().full();
  }
}

// A missing path, two files holding bytes the reader refuses (in the second they sit only inside a
// comment) and a directory all fail at the read step, before any parsing. Each one gets the
// read-step message with its displayed path.
TEST(AppConfig, UnreadableFileFailsAtTheReadStep) {
  test::TempDir dir;
  FakeProtector protector;
  const fs::path files[] = {
      dir / "missing.toml",
      dir.write("bad.toml", kRequired + "smtp_host = \"\xFF\xFE\"\n"),
      dir.write("overlong.toml", kRequired + "# \xC0\xAF\n"),
      dir.path(),
  };
  for (const auto& path : files) {
    auto loaded = AppConfig::load_from_file(path, protector);
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error().display(), "не удалось прочитать " + path_display(path));
  }
}

// The unknown zzz key, the [extra] table and its contents are gone after the save. Only the 41
// known keys are written, defaults fill the unset ones, and the loaded pause_max = 30 survives.
TEST(AppConfig, SaveWritesEveryKeyInOrderAndNothingElse) {
  test::TempDir dir;
  FakeProtector protector;
  const auto path = dir.write("config.toml", "zzz = 1\n" + kRequired + "pause_max = 30\n[extra]\na = 1\n");
  auto loaded = AppConfig::load_from_file(path, protector);
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  ASSERT_TRUE(loaded->save_to_file(path, protector).ok());
  const std::string expected =
      "country_code = \"7\"\n"
      "local_number_length = 10\n"
      "vip_full_number_mode = false\n"
      "webdriver_url = \"http://127.0.0.1\"\n"
      "auto_manage_webdriver = true\n"
      "server_url = \"" +
      default_server_url() +
      "\"\n"
      "persistent_browser_profile = true\n"
      "pause_min = 5\n"
      "pause_max = 30\n"
      "notify_on_finish = true\n"
      "daily_limit = 0\n"
      "check_updates = true\n"
      "batch_size = 0\n"
      "batch_pause_secs = 300\n"
      "window_enabled = false\n"
      "window_from = 9\n"
      "window_to = 21\n"
      "update_selectors = true\n"
      "dark_mode = false\n"
      "smtp_host = \"\"\n"
      "smtp_port = 587\n"
      "smtp_encryption = \"starttls\"\n"
      "smtp_username = \"\"\n"
      "smtp_password = \"\"\n"
      "smtp_from_email = \"\"\n"
      "smtp_from_name = \"\"\n"
      "smtp_reply_to = \"\"\n"
      "email_pause_min = 2\n"
      "email_pause_max = 8\n"
      "email_batch_size = 0\n"
      "email_batch_pause_secs = 300\n"
      "email_daily_limit = 0\n"
      "email_unsubscribe = false\n"
      "email_unsubscribe_text = \"\"\n"
      "ban_warning_dismissed = false\n"
      "avito_pause_min = 20\n"
      "avito_pause_max = 60\n"
      "avito_msg_limit = 0\n"
      "avito_daily_limit = 0\n"
      "avito_dedup = true\n"
      "avito_warning_dismissed = false\n";
  // The exact text comparison also pins the format: one key = value per line, strings in double
  // quotes, no table headers, a newline after the last key.
  EXPECT_EQ(test::read_all(path), expected);
  // Replaced through a temporary file: nothing else is left in the folder.
  size_t files = 0;
  // Counts regular files only; if the save replaced the file through a temporary, that temporary
  // must be gone, leaving config.toml alone.
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(AppConfig, HardStringsSurviveAndAnotherReaderAgrees) {
  // Skips the test where Python's tomllib cannot be run as an outside reader.
  OSTREL_NEEDS_LINUX_PROGRAM("Python's tomllib");
  test::TempDir dir;
  FakeProtector protector;
  // The length 9 is passed explicitly so the leading NUL byte is kept in the string.
  const std::string controls("\x00\x01\x07\x08\x0b\x0c\x1b\x1f\x7f", 9);
  AppConfig c;
  c.country_code = " +7 ";
  c.local_number_length = std::numeric_limits<uint32_t>::max();
  c.vip_full_number_mode = true;
  c.webdriver_url = "http://127.0.0.1:9515/\"?a=b\\c";
  c.auto_manage_webdriver = false;
  c.pause_min = 0;
  c.smtp_port = 65535;
  c.smtp_host = "\tsmtp.яндекс.рф\t";
  c.smtp_encryption = "STARTTLS ";
  c.smtp_username = "юзер@почта.рф";
  c.smtp_password =
      "p\"a\\s\ns\x7f"
      "ё'''\"\"\"";
  // CR LF inside a value must round-trip without ever appearing raw in the file.
  c.smtp_from_email = "from\r\nBcc: x@y.z";
  c.smtp_from_name = "Иван \"Ваня\" Петров \\ ООО «Ромашка»\nвторая строка";
  c.smtp_reply_to = controls + "конец";
  c.email_unsubscribe_text =
      "Отписаться: <a href=\"https://x.ru/u?id=1\">тут</a>\r\n\tDEL:\x7f C1:\xC2\x85 🎉 '''\"\"\" # не комментарий";
  // An attempt to smuggle in another key must stay inside its own value.
  c.server_url = "x\"\nvip_full_number_mode = false\npause_min = 99\n#";
  c.window_enabled = true;
  c.avito_dedup = false;

  // The folders a, b and c do not exist; save_to_file must create them.
  const auto path = dir / "a/b/c/config.toml";  // folders are made on the way
  const auto saved = c.save_to_file(path, protector);
  ASSERT_TRUE(saved.ok()) << saved.error().full();

  auto loaded = AppConfig::load_from_file(path, protector);
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  // The round trip must restore every field exactly, including control bytes, the 32-bit maximum
  // and port 65535.
  EXPECT_EQ(*loaded, c);

  const std::string text = test::read_all(path);
  // 41 newlines means exactly one line per key, so every embedded newline, CR and DEL must have
  // been written as an escape rather than raw.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
  EXPECT_EQ(text.find('\x7f'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);

  const ordered_json theirs = read_with_tomllib(path);
  // The outside reader must see the same keys in the same order with the same values, the password
  // in its stored protected form.
  const ordered_json ours = expected_json(c, stored_form(protector, c.smtp_password));
  EXPECT_EQ(keys_of(theirs), keys_of(ours));
  EXPECT_EQ(theirs, ours);
}

TEST(AppConfig, SaveFailures) {
  test::TempDir dir;
  FakeProtector protector;
  const AppConfig c;

  // A file where a folder should be: the system's error, no context.
  dir.write("taken", "x");
  // A regular file named taken blocks the folder; the error is the system's alone, a chain of one
  // with no context added.
  auto blocked = c.save_to_file(dir / "taken/config.toml", protector);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().chain().size(), 1u) << blocked.error().full();

  // A folder where the file should be.
  fs::create_directories(dir / "config.toml");
  auto onto_folder = c.save_to_file(dir / "config.toml", protector);
  ASSERT_FALSE(onto_folder.ok());
  // With a directory at the target path, the failure carries the write-step text for that path.
  EXPECT_EQ(onto_folder.error().display(), "запись " + path_display(dir / "config.toml"));

  // Text that cannot be built leaves the existing file as it was.
  const auto path = dir.write("ok/config.toml", kRequired);
  // A field that is not valid UTF-8 stops serialisation before anything is written, and the cause
  // names the field.
  AppConfig not_utf8;
  not_utf8.smtp_from_name = "\xFF";
  auto bad_text = not_utf8.save_to_file(path, protector);
  ASSERT_FALSE(bad_text.ok());
  EXPECT_EQ(bad_text.error().display(), "сериализация config");
  EXPECT_NE(bad_text.error().cause().find("smtp_from_name"), std::string::npos);

  // With protect failing, a non-empty password fails at the same serialisation step, and the check
  // that follows shows the existing file still holds exactly kRequired.
  protector.fail_protect = true;
  AppConfig with_password;
  with_password.smtp_password = "secret";
  auto no_keyring = with_password.save_to_file(path, protector);
  ASSERT_FALSE(no_keyring.ok());
  EXPECT_EQ(no_keyring.error().display(), "сериализация config");
  EXPECT_EQ(test::read_all(path), kRequired);

  // Without a password nothing needs protecting.
  EXPECT_TRUE(c.save_to_file(path, protector).ok());
}

TEST(AppConfig, PlainPasswordIsProtectedAtTheNextSave) {
  test::TempDir dir;
  FakeProtector protector;
  const auto path = dir.write("config.toml", kRequired + "smtp_password = \"my secret pass\"\n");
  auto loaded = AppConfig::load_from_file(path, protector);
  ASSERT_TRUE(loaded.ok());
  // A stored value without the "protected:" prefix is taken as the plain password.
  EXPECT_EQ(loaded->smtp_password, "my secret pass");

  ASSERT_TRUE(loaded->save_to_file(path, protector).ok());
  const std::string text = test::read_all(path);
  // Neither the plain text nor the fake's reversed inner text may appear; only the base64 stored
  // form may.
  EXPECT_EQ(text.find("my secret pass"), std::string::npos);
  EXPECT_EQ(text.find("ssap terces ym"), std::string::npos);
  EXPECT_NE(text.find("smtp_password = \"" + stored_form(protector, "my secret pass") + "\"\n"), std::string::npos);

  auto again = AppConfig::load_from_file(path, protector);
  ASSERT_TRUE(again.ok());
  // Loading the protected form turns it back into the plain text, so the reload equals the first
  // load.
  EXPECT_EQ(*again, *loaded);

  // An empty password stays an empty string.
  AppConfig empty = *loaded;
  empty.smtp_password.clear();
  ASSERT_TRUE(empty.save_to_file(path, protector).ok());
  // An empty password is written as an empty string rather than passed through the protector.
  EXPECT_NE(test::read_all(path).find("\nsmtp_password = \"\"\n"), std::string::npos);
}

TEST(AppConfig, PasswordThatCannotBeTurnedBackLoadsEmpty) {
  FakeProtector good;
  FakeProtector refusing;
  refusing.fail_unprotect = true;
  struct Case {
    const char* name;
    std::string stored;
    FakeProtector* protector;
  };
  const Case cases[] = {
      {"another user's value", stored_form(good, "secret"), &refusing},
      {"not base64", "protected:%%%", &good},
      {"bad padding", "protected:ZmFrZTp=", &good},
      {"no blob", "protected:", &good},
      {"blob of another kind", "protected:" + base64_encode("other"), &good},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path =
        dir.write("config.toml", kRequired + "pause_min = 7\nsmtp_host = \"mail.ru\"\nsmtp_password = \"" + c.stored +
                                     "\"\navito_dedup = false\n");
    // A password that cannot be turned back does not fail the load. expected sets no password, so
    // smtp_password must come back empty while pause_min, smtp_host and avito_dedup still load.
    auto loaded = AppConfig::load_from_file(path, *c.protector);
    ASSERT_TRUE(loaded.ok()) << loaded.error().full();
    AppConfig expected;
    expected.pause_min = 7;
    expected.smtp_host = "mail.ru";
    expected.avito_dedup = false;
    EXPECT_EQ(*loaded, expected);
  }
}

}  // namespace
}  // namespace ostrel::core
