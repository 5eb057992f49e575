/*
 * Tests normalize_key and ContactedLedger, a set of normalized seller keys kept as a JSON array of
 * strings in a file. load, contains, insert_and_save and extend_and_save all normalize their
 * inputs first, so different spellings of one link match. load falls back to an empty set on any
 * unreadable or malformed file without writing to it, while read reports why. remember_contacted
 * refuses to write over a ledger that read cannot take, and creates a missing one. save writes a
 * two-space indented array, leaves no temporary file and does not create missing folders.
 */
#include "core/avito.h"

#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "core/send_tally.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

using Keys = std::set<std::string>;

// Counts every entry, files and folders alike, so a leftover temporary of any kind shows up.
size_t entries_in(const std::filesystem::path& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(NormalizeKey, Table) {
  struct Case {
    std::string link;
    std::string key;
  };
  const Case cases[] = {
      {"  HTTPS://Avito.ru/User/Abc//  ", "https://avito.ru/user/abc"},
      {"https://www.avito.ru/moskva/telefony/iphone_123", "https://avito.ru/moskva/telefony/iphone_123"},
      {"https://avito.ru/user/abc/", "https://avito.ru/user/abc"},
      // One seller whatever the query, the fragment or the host's spelling.
      {"https://www.avito.ru/user/abc/profile?src=item&iid=2", "https://avito.ru/user/abc/profile"},
      {"https://m.avito.ru/user/abc/profile/?src=item#reviews", "https://avito.ru/user/abc/profile"},
      {"http://avito.ru/user/abc/profile#x?y", "https://avito.ru/user/abc/profile"},
      {"//M.Avito.RU/user/abc/profile", "https://avito.ru/user/abc/profile"},
      {"/user/abc/profile?src=item&iid=2", "https://avito.ru/user/abc/profile"},  // a path of the site's page
      {"https://www.avito.ru/?q=1", "https://avito.ru"},
      // Other sites keep their host; two different sellers stay two keys.
      {"https://www.avito.ru.example/user/abc", "https://www.avito.ru.example/user/abc"},
      {"https://m.example.ru/user/abc?x=1", "https://m.example.ru/user/abc"},
      {"https://avito.ru/user/abd", "https://avito.ru/user/abd"},
      {"user/abc?x=1", "user/abc"},
      {"?src=item", ""},
      {"#top", ""},
      {"/", ""},
      {"///", ""},
      {"   ", ""},
      {"", ""},
      {"\t\n/\r\n", ""},
      {"\xC2\xA0https://x.ru/a/\xE3\x80\x80", "https://x.ru/a"},     // no-break and ideographic space
      {"https://x.ru/a/ /", "https://x.ru/a/ "},                     // blanks before a slash stay
      {"\xE2\x80\x8Bhttps://x.ru/a", "\xE2\x80\x8Bhttps://x.ru/a"},  // zero width space is no white space
      {"https://avito.ru/ПРОДАВЕЦ/Ёж/", "https://avito.ru/продавец/ёж"},
#ifdef _WIN32
      {"İ", "i"},  // Windows maps case letter by letter (core/platform/case_map.h)
#else
      {"İ", "i\xCC\x87"},  // full mapping: dotted capital I becomes i + combining dot
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_key(c.link), c.key) << c.link;
}

// Any file that is not exactly one JSON array of strings loads as an empty set, not as its good
// entries. One number or null in the array discards all of it, a form feed after the array counts
// as trailing text, and a million opening brackets must also give an empty set.
TEST(ContactedLedger, FileVariantsAsLoaded) {
  struct Case {
    const char* name;
    std::string text;
    Keys keys;
  };
  const Case cases[] = {
      {"array", R"(["https://a.ru/x", "https://b.ru/y"])", {"https://a.ru/x", "https://b.ru/y"}},
      {"indented", "[\n  \"https://a.ru/x\"\n]", {"https://a.ru/x"}},
      {"empty array", "[]", {}},
      {"white space around", " \r\n\t[\"a\"] \n\t\r ", {"a"}},
      {"duplicates held once", R"(["a", "a", "b"])", {"a", "b"}},
      {"entries in normal form",
       R"(["HTTPS://WWW.AVITO.RU/User/A/?src=item", " b ", "/"])",
       {"https://avito.ru/user/a", "b"}},
      {"escapes", R"(["\u0430\"\\"])", {"а\"\\"}},
      {"Cyrillic", R"(["https://avito.ru/продавец"])", {"https://avito.ru/продавец"}},
      {"byte order mark", "\xEF\xBB\xBF[\"a\"]", {"a"}},
      {"a single string", R"("https://a.ru/x")", {}},
      {"a number in the array", R"(["https://a.ru/x", 1])", {}},
      {"null in the array", R"(["a", null])", {}},
      {"nested array", R"([["a"]])", {}},
      {"object", R"({"a": "b"})", {}},
      {"object in the array", R"(["a", {}])", {}},
      {"trailing text", R"(["a"] x)", {}},
      {"second array", R"(["a"] ["b"])", {}},
      {"form feed after", "[\"a\"]\f", {}},
      {"unclosed", R"(["a")", {}},
      {"trailing comma", R"(["a",])", {}},
      {"empty file", "", {}},
      {"invalid UTF-8", "[\"\xFF\"]", {}},
      {"lone surrogate escape", R"(["\ud800"])", {}},
      {"deep nesting", std::string(1000000, '['), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto p = dir.write("contacted.json", c.text);
    const ContactedLedger ledger = ContactedLedger::load(p);
    EXPECT_EQ(ledger.path, p);
    EXPECT_EQ(ledger.keys, c.keys);
    // load must never rewrite the file, whether to normalize the entries or to replace an invalid
    // file.
    EXPECT_EQ(test::read_all(p), c.text) << "loading never writes";
  }
}

// read, unlike load, returns an error whose text says why: a JSON syntax error with its line (the
// closing bracket's line for a trailing comma), a well-formed file of the wrong shape, or text not
// in UTF-8.
TEST(ContactedLedger, ReadSaysWhyADamagedLedgerCannotBeTaken) {
  struct Case {
    const char* name;
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"trailing comma", "[\n  \"https://a.ru/x\",\n  \"https://b.ru/y\",\n]", "ошибка JSON в строке 4"},
      {"comment line", "[\n// продавцы\n  \"https://a.ru/x\"\n]", "ошибка JSON в строке 2"},
      {"second byte order mark", "\xEF\xBB\xBF\xEF\xBB\xBF[\"a\"]", "ошибка JSON в строке 1"},
      {"a number in the array", R"(["https://a.ru/x", 1])", "ожидается JSON-массив строк"},
      {"invalid UTF-8", "[\"\xFF\"]", "текст не в кодировке UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto p = dir.write("contacted.json", c.text);
    const auto read = ContactedLedger::read(p);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().display(), c.why);
  }
  test::TempDir dir;
  // A missing file reads as an empty ledger, but a directory at the path is an error.
  EXPECT_TRUE(ContactedLedger::read(dir / "missing.json").ok());
  EXPECT_FALSE(ContactedLedger::read(dir.path()).ok());
  const auto good = ContactedLedger::read(dir.write("ok.json", R"(["a", "b"])"));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->keys, (Keys{"a", "b"}));
}

// 3000 entries followed by a trailing comma. remember_contacted must refuse, since taking the file
// as empty and saving would replace every one of them with the single new key.
TEST(ContactedLedger, ASendIsNeverRememberedOverADamagedLedger) {
  test::TempDir dir;
  std::string many = "[\n";
  for (int i = 0; i < 3000; ++i) many += "  \"https://www.avito.ru/user/seller_" + std::to_string(i) + "\",\n";
  many += "]";  // the comma after the last entry
  const auto p = dir.write("Avito/contacted.json", many);
  const auto refused = remember_contacted(p, "https://www.avito.ru/user/new_one/");
  ASSERT_FALSE(refused.ok()) << "a key remembered over a ledger that cannot be read";
  EXPECT_TRUE(refused.error().display().starts_with("Авито: журнал «уже писали» не сохранён (" + core::path_display(p)))
      << refused.error().display();
  // The damaged file stays byte for byte, and the folder holds no temporary file.
  EXPECT_EQ(test::read_all(p), many);
  EXPECT_EQ(entries_in(dir / "Avito"), 1u);

  // A sound ledger takes the key; a missing one is made.
  EXPECT_TRUE(remember_contacted(dir / "fresh/contacted.json", "https://www.avito.ru/user/New/").ok());
  EXPECT_EQ(ContactedLedger::read(dir / "fresh/contacted.json")->keys, Keys{"https://avito.ru/user/new"});
}

TEST(ContactedLedger, UnreadableFileGivesEmptyLedger) {
  test::TempDir dir;
  EXPECT_TRUE(ContactedLedger::load(dir / "missing.json").keys.empty());
  EXPECT_EQ(ContactedLedger::load(dir / "missing.json").path, dir / "missing.json");
  EXPECT_TRUE(ContactedLedger::load(dir.path()).keys.empty());
}

// An invalid file loads as an empty ledger, so its next save replaces the file with only the new
// key.
TEST(ContactedLedger, InvalidFileIsReplacedByTheNextSave) {
  for (const char* text : {R"("https://a.ru/x")", R"(["https://a.ru/x", 1])"}) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    const auto p = dir.write("contacted.json", text);
    ContactedLedger ledger = ContactedLedger::load(p);
    EXPECT_TRUE(ledger.insert_and_save("https://B.ru/Y/"));
    EXPECT_EQ(test::read_all(p), "[\n  \"https://b.ru/y\"\n]");
  }
}

TEST(ContactedLedger, SavedTextIsTwoSpaceIndentedArray) {
  test::TempDir dir;
  ContactedLedger ledger{dir / "contacted.json", {"b", "a", "https://avito.ru/продавец", "q\"\\\nx"}};
  ASSERT_TRUE(ledger.save().ok());
  const std::string text = test::read_all(ledger.path);
  EXPECT_EQ(text.substr(0, 2), "[\n");
  EXPECT_EQ(text.back(), ']');
  EXPECT_NE(text.find("\n  \"a\""), std::string::npos);
  EXPECT_NE(text.find("\n  \"https://avito.ru/продавец\""), std::string::npos) << "Cyrillic written as is";
  EXPECT_NE(text.find("\n  \"q\\\"\\\\\\nx\""), std::string::npos);
  EXPECT_EQ(ContactedLedger::load(ledger.path).keys, ledger.keys);
  // to_json writes an empty set as [] with no newline, and a non-empty one with each key on its
  // own indented line.
  EXPECT_EQ(*ContactedLedger::to_json({"a", "b"}), "[\n  \"a\",\n  \"b\"\n]");
  EXPECT_EQ(*ContactedLedger::to_json({}), "[]");
  EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file left behind";
}

TEST(ContactedLedger, SaveReportsTheCauseOnly) {
  test::TempDir dir;
  const ContactedLedger missing_folder{dir / "Avito/contacted.json", {"a"}};
  // The folder does not exist, so save fails with the system's error alone, a chain of one, and
  // leaves the folder uncreated.
  const Status saved = missing_folder.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().chain().size(), 1u);
  EXPECT_FALSE(saved.error().display().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Avito")) << "the folder is not created";

  const auto p = dir.write("contacted.json", "[\"old\"]");
  // A key that is not valid UTF-8 fails the save, and the old file keeps its contents.
  const ContactedLedger not_utf8{p, {"a\xFF"}};
  EXPECT_FALSE(not_utf8.save().ok());
  EXPECT_EQ(test::read_all(p), "[\"old\"]");
}

TEST(ContactedLedger, ContainsComparesNormalForms) {
  // contains normalizes its argument before the lookup; an empty string normalizes to an empty
  // key, which this set does not hold.
  ContactedLedger ledger{"unused.json", {"https://avito.ru/user/a"}};
  EXPECT_TRUE(ledger.contains("https://avito.ru/user/a"));
  EXPECT_TRUE(ledger.contains("  HTTPS://AVITO.RU/USER/A// "));
  EXPECT_FALSE(ledger.contains("https://avito.ru/user/b"));
  EXPECT_FALSE(ledger.contains(""));
}

// A file written under an older key rule (letter case, a query, www. or m.) is read under
// today's: its sellers match, and writing to them again adds nothing.
TEST(ContactedLedger, EntriesOfAnOlderRuleMatchTodaysKeys) {
  test::TempDir dir;
  const std::string old_file =
      R"(["HTTPS://AVITO.RU/USER/A", "https://www.avito.ru/user/b/profile?src=item&iid=1", "https://m.avito.ru/user/c/"])";
  const auto p = dir.write("contacted.json", old_file);
  // load normalizes each entry as it reads, so old spellings land in the set as today's keys.
  ContactedLedger ledger = ContactedLedger::load(p);
  EXPECT_EQ(ledger.keys,
            (Keys{"https://avito.ru/user/a", "https://avito.ru/user/b/profile", "https://avito.ru/user/c"}));
  EXPECT_TRUE(ledger.contains("https://avito.ru/user/a"));
  EXPECT_TRUE(ledger.contains("https://m.avito.ru/user/b/profile?src=item&iid=2"));
  EXPECT_TRUE(ledger.contains("/user/c"));
  EXPECT_FALSE(ledger.contains("https://avito.ru/user/d"));
  // Both links normalize to keys already held, so nothing is written and the file keeps its old
  // spellings.
  ledger.extend_and_save({"https://www.avito.ru/User/A/", "/user/b/profile?iid=3"});
  EXPECT_EQ(test::read_all(p), old_file) << "sellers already in the file are not written again";
}

TEST(ContactedLedger, InsertSavesOnlyNewKeys) {
  test::TempDir dir;
  ContactedLedger ledger = ContactedLedger::load(dir / "contacted.json");
  EXPECT_TRUE(ledger.insert_and_save(" https://Avito.ru/user/a/ "));
  EXPECT_EQ(test::read_all(ledger.path), "[\n  \"https://avito.ru/user/a\"\n]");
  dir.write("contacted.json", "hand-made");
  // A key already held in normal form makes insert_and_save return false and write nothing, shown
  // by the hand-made text surviving.
  EXPECT_FALSE(ledger.insert_and_save("HTTPS://avito.ru/user/a//"));
  EXPECT_EQ(test::read_all(ledger.path), "hand-made") << "nothing written for a known key";
  EXPECT_EQ(ledger.keys, (Keys{"https://avito.ru/user/a"}));
}

TEST(ContactedLedger, ExtendWithKnownKeysWritesNothing) {
  test::TempDir dir;
  const std::string hand = R"(["https://a.ru/x","https://b.ru/y"])";
  const auto p = dir.write("contacted.json", hand);
  // The timestamp check proves no write happened at all, not just a rewrite of the same bytes.
  const auto written_at = std::filesystem::last_write_time(p);
  ContactedLedger ledger = ContactedLedger::load(p);
  ledger.extend_and_save({" HTTPS://A.ru/x/ ", "https://b.ru/y//", "https://a.ru/x"});
  // An empty list likewise writes nothing.
  ledger.extend_and_save({});
  EXPECT_EQ(test::read_all(p), hand);
  EXPECT_EQ(std::filesystem::last_write_time(p), written_at);
  EXPECT_EQ(ledger.keys, (Keys{"https://a.ru/x", "https://b.ru/y"}));
}

TEST(ContactedLedger, ExtendAddsNormalFormsAndSaves) {
  test::TempDir dir;
  const auto p = dir.write("contacted.json", R"(["https://a.ru/x"])");
  ContactedLedger ledger = ContactedLedger::load(p);
  ledger.extend_and_save({"https://a.ru/x/", "https://C.ru/Z/", " https://b.ru/y "});
  EXPECT_EQ(ledger.keys, (Keys{"https://a.ru/x", "https://b.ru/y", "https://c.ru/z"}));
  // Keys are written in the set's order, each on its own line with a comma between entries.
  EXPECT_EQ(test::read_all(p), "[\n  \"https://a.ru/x\",\n  \"https://b.ru/y\",\n  \"https://c.ru/z\"\n]");
}

TEST(ContactedLedger, ClearWritesEmptyArray) {
  test::TempDir dir;
  ContactedLedger empty = ContactedLedger::load(dir / "contacted.json");
  // clear_and_save writes [] even when no file existed before.
  empty.clear_and_save();
  EXPECT_EQ(test::read_all(empty.path), "[]");

  const auto p = dir.write("full.json", R"(["a", "b"])");
  ContactedLedger full = ContactedLedger::load(p);
  full.clear_and_save();
  EXPECT_TRUE(full.keys.empty());
  EXPECT_EQ(test::read_all(p), "[]");
}

TEST(ContactedLedger, SaveFailuresAreDropped) {
  test::TempDir dir;
  // The folder is missing, so every save here fails silently. The in-memory set still changes, and
  // insert_and_save still returns true for a new key: its result reports novelty, not whether the
  // save worked.
  ContactedLedger ledger = ContactedLedger::load(dir / "Avito/contacted.json");
  EXPECT_TRUE(ledger.insert_and_save("https://a.ru/x"));
  ledger.extend_and_save({"https://b.ru/y"});
  EXPECT_EQ(ledger.keys, (Keys{"https://a.ru/x", "https://b.ru/y"}));
  ledger.clear_and_save();
  EXPECT_TRUE(ledger.keys.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Avito"));
}

TEST(ContactedLedger, SnapshotIsACopy) {
  ContactedLedger ledger{"unused.json", {"a"}};
  // snapshot returns an independent copy, so later changes to keys do not reach it.
  const Keys copy = ledger.snapshot();
  ledger.keys.insert("b");
  EXPECT_EQ(copy, (Keys{"a"}));
}

}  // namespace
}  // namespace ostrel::core
