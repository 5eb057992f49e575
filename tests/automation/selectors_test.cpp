// selectors.json: the built-in data, the JSON test, decoding and filling of empty entries.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "automation/selectors.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

using gui::automation::SelectorFile;
using gui::automation::SelectorList;

// The values every entry has when no usable file exists, as the product defines them.
SelectorFile expected_defaults() {
  // Every entry is spelled out here rather than taken from the product code, so any change to the
  // built-in selectors shows up as a mismatch in the tests below.
  SelectorFile f;
  f.logged_in = {R"(div[data-testid="chat-list-search"])", "#pane-side", R"([data-testid="sidebar"])"};
  f.send_icon = {R"(span[data-icon="send"])", R"(button span[data-icon="send"])"};
  // send_aria_en and send_aria_ru hold one string each, unlike the lists around them; a file must
  // give them as JSON strings, and an array there makes the load fail, as the "send_aria_en as
  // array" case checks.
  f.send_aria_en = R"(footer button[aria-label*="Send"])";
  f.send_aria_ru = R"(footer button[aria-label*="Отправ"])";
  f.max_logged_in = {R"(nav.navigation[aria-label*="Папки"])", "div.app.app--mainActive"};
  f.max_qr_form = {"form.auth--qr-code"};
  f.max_search_input = {R"(nav input.field[type="text"])", R"(input.field[type="text"])",
                        R"(input[placeholder*="оиск"])"};
  f.max_editor = {R"(div[contenteditable][data-lexical-editor="true"])"};
  f.attach_clip = {R"(div[title="Прикрепить"])", R"(span[data-icon="plus"])", R"(span[data-icon="clip"])",
                   R"(div[aria-label*="Прикрепить"])"};
  f.attach_image_input = {R"(input[type="file"][accept*="image"])", R"(input[type="file"][accept*="video"])",
                          R"(input[type="file"])"};
  f.caption_box = {R"(div[contenteditable="true"][data-tab="10"])",
                   R"(div[contenteditable="true"][aria-label*="одпис"])",
                   R"(div[contenteditable="true"][role="textbox"])"};
  f.attach_send = {R"(span[data-icon="send"])", R"(div[aria-label="Отправить"])", R"(button[aria-label*="Отправ"])"};
  f.tg_logged_in = {"#column-left .chatlist", ".chatlist-container", "#folders-container"};
  f.tg_editor = {R"(div.input-message-input[contenteditable="true"])",
                 R"(.input-message-container div[contenteditable="true"])"};
  f.tg_send = {"button.btn-send", ".btn-send-container button"};
  f.wa_incoming = {"div.message-in", R"([data-testid="msg-container"].message-in)"};
  f.tg_incoming = {".bubbles .bubble.is-in", ".message.is-in", ".bubble:not(.is-out)"};
  f.max_incoming = {R"([class*="message"][class*="in"])", "div.message--in"};
  f.avito_logged_in = {R"([data-marker="header/user-menu"])", R"([data-marker="header/account-button"])",
                       R"(a[href*="/profile"])"};
  f.avito_listing_card = {R"([data-marker="item"])", R"(div[itemtype*="Product"])"};
  f.avito_seller_key = {R"(a[href*="/user/"])", R"(a[href*="/brands/"])"};
  f.avito_write_button = {R"([data-marker="item-message-button"])", R"(button[data-marker*="message"])",
                          R"([data-marker*="messeng"])"};
  f.avito_message_box = {R"([data-marker="messenger-input"])", R"(textarea[data-marker*="input"])",
                         R"(div[contenteditable="true"][data-marker*="input"])", "textarea"};
  f.avito_send = {R"([data-marker="messenger/send-button"])", R"(button[data-marker*="send"])",
                  R"(button[type="submit"])"};
  f.avito_already = {R"([data-marker*="already"])"};
  f.avito_next_page = {R"([data-marker="pagination-button/nextPage"])", R"(a[aria-label="Следующая страница"])"};
  f.avito_captcha = {".firewall-container", R"([class*="captcha"])", "#geetest"};
  return f;
}

// The four required entries as a file would give them.
constexpr std::string_view kRequired =
    R"("logged_in": ["#chats"], "send_icon": ["#send"], "send_aria_en": "b[aria-label=Send]", "send_aria_ru": "b[aria-label=Отправить]")";

// Overwrites only the four required entries with the values kRequired spells out and keeps the
// rest as passed in. Given expected_defaults(), it yields what a file holding just kRequired
// should load to.
SelectorFile with_required_from_file(SelectorFile f) {
  f.logged_in = {"#chats"};
  f.send_icon = {"#send"};
  f.send_aria_en = "b[aria-label=Send]";
  f.send_aria_ru = "b[aria-label=Отправить]";
  return f;
}

// Wraps kRequired and an optional extra in braces. An empty extra adds no comma, so
// object_with("") is a valid object of exactly the four required members.
std::string object_with(std::string_view extra) {
  std::string s = "{" + std::string(kRequired);
  if (!extra.empty()) s += ", " + std::string(extra);
  return s + "}";
}

// Builds the positional form, a JSON array whose elements follow selector_keys order. The first
// four are the required values and each later element is an empty list, except index 7. For
// example, array_of(6) gives the four required values followed by two [] elements, and array_of(4)
// adds nothing.
std::string array_of(size_t n) {
  std::string s = R"([["#chats"], ["#send"], "b[aria-label=Send]", "b[aria-label=Отправить]")";
  // Index 7 must be the max_editor key, since the "array of 27" case expects ["#editor"] there.
  // The empty lists elsewhere must load as their defaults, because that case otherwise expects
  // required_only.
  for (size_t i = 4; i < n; ++i) s += i == 7 ? R"(, ["#editor"])" : ", []";
  return s + "]";
}

// Loads from a path in a fresh temporary directory where no selectors.json was written, so the
// result must be exactly the built-in defaults.
TEST(SelectorsTest, BuiltInDataMatchesTheProductTable) {
  TempDir dir;
  auto loaded = gui::automation::load_selectors_from(dir / "selectors.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  const SelectorFile expected = expected_defaults();
  EXPECT_EQ(*loaded, expected);

  // The default document has 20 members: entries 1 to 8 and 16 to 27, in that order.
  const auto doc = nlohmann::ordered_json::parse(gui::automation::default_selectors_document());
  // ordered_json keeps members in document order, so items() yields the order in which the default
  // document writes them, not a sorted order.
  std::vector<std::string> members;
  for (const auto& [key, value] : doc.items()) members.push_back(key);
  const auto& keys = gui::automation::selector_keys();
  // The index ranges below depend on there being exactly 27 keys.
  ASSERT_EQ(keys.size(), 27u);
  std::vector<std::string> expected_members;
  // In 0-based terms this keeps indices 0 to 7 and 15 to 26, so the seven keys at 8 to 14 must be
  // absent from the document.
  for (size_t i = 0; i < keys.size(); ++i)
    if (i < 8 || i >= 15) expected_members.emplace_back(keys[i]);
  EXPECT_EQ(members, expected_members);

  // Built-in lists exist for entries 5 to 27 and equal the document where both exist.
  for (size_t i = 0; i < keys.size(); ++i) {
    // Null is expected for exactly the four required entries (indices 0 to 3), and a list for
    // every other key.
    const SelectorList* builtin = gui::automation::builtin_selector_list(keys[i]);
    EXPECT_EQ(builtin != nullptr, i >= 4) << keys[i];
    // Keys 8 to 14 have a built-in list but no document member, so only keys present in both are
    // compared.
    if (builtin && doc.contains(keys[i])) {
      EXPECT_EQ(doc[std::string(keys[i])].get<SelectorList>(), *builtin) << keys[i];
    }
  }
}

// One table row: the bytes written as selectors.json and the SelectorFile expected back.
struct Case {
  const char* name;
  std::optional<std::string> file;       // none: no file at all
  std::optional<SelectorFile> expected;  // none: the load fails with "selectors.json"
};

std::vector<Case> cases() {
  const SelectorFile defaults = expected_defaults();
  const SelectorFile required_only = with_required_from_file(defaults);
  // A required entry given as an empty list or empty string stays empty, while the empty
  // max_editor list falls back to its default. That is why only logged_in and send_aria_en are
  // cleared here.
  SelectorFile empty_entries = required_only;
  empty_entries.logged_in.clear();
  empty_entries.send_aria_en.clear();
  SelectorFile one_editor = required_only;
  one_editor.tg_editor = {".only"};
  // A list holding one blank string is not empty, so it replaces the default instead of falling
  // back to it.
  SelectorFile kept_blank = required_only;
  kept_blank.wa_incoming = {""};
  SelectorFile array_editor = required_only;
  array_editor.max_editor = {"#editor"};
  // Content that does not parse as JSON (empty, HTML, BOM, bad UTF-8, trailing text) gives the
  // full defaults, as a missing file does. JSON that parses but breaks a rule fails. Counting the
  // enclosing object, 31 brackets reach 32 levels and are accepted, while 32 brackets reach 33 and
  // fail. Padding to exactly max_bytes passes, and going beyond it fails. A repeated unknown
  // member ("more") is ignored, but a repeated known key fails. Arrays pass only with 4 to 27
  // elements.
  return {
      {"no file", std::nullopt, defaults},
      {"empty object", "{}", std::nullopt},
      {"empty file", "", defaults},
      {"html page", "<!doctype html><html><body>502 Bad Gateway</body></html>", defaults},
      {"byte order mark", "\xEF\xBB\xBF" + object_with(""), defaults},
      {"invalid utf-8", object_with("\"x\": \"\xC3\x28\""), defaults},
      {"trailing text", object_with("") + " x", defaults},
      {"white space around", "\n\t " + object_with("") + " \r\n", required_only},
      {"only the required keys", object_with(""), required_only},
      {"empty max_editor, logged_in and send_aria_en",
       R"({"logged_in": [], "send_icon": ["#send"], "send_aria_en": "", "send_aria_ru": "b[aria-label=Отправить]",
           "max_editor": []})",
       empty_entries},
      {"one tg_editor selector", object_with(R"("tg_editor": [".only"])"), one_editor},
      {"blank selector kept", object_with(R"("wa_incoming": [""])"), kept_blank},
      {"unknown members ignored", object_with(R"("extra": {"a": [1, null]}, "more": 5, "more": 6)"), required_only},
      {"nested as deep as the bound", object_with("\"extra\": " + std::string(31, '[') + std::string(31, ']')),
       required_only},
      {"nested past the bound", object_with("\"extra\": " + std::string(32, '[') + std::string(32, ']')), std::nullopt},
      {"as long as the bound",
       object_with("") + std::string(gui::automation::kSelectorsBounds.max_bytes - object_with("").size(), ' '),
       required_only},
      {"past the bound", object_with("") + std::string(gui::automation::kSelectorsBounds.max_bytes, ' '), std::nullopt},
      {"missing send_aria_ru", R"({"logged_in": [], "send_icon": [], "send_aria_en": ""})", std::nullopt},
      {"send_aria_en as array",
       R"({"logged_in": ["#chats"], "send_icon": ["#send"], "send_aria_en": ["x"], "send_aria_ru": "y"})",
       std::nullopt},
      {"list as string", object_with(R"("tg_send": "button")"), std::nullopt},
      {"list with a number", object_with(R"("tg_send": ["button", 5])"), std::nullopt},
      {"list as null", object_with(R"("avito_send": null)"), std::nullopt},
      {"list as object", object_with(R"("avito_send": {})"), std::nullopt},
      {"duplicate key", object_with(R"("max_editor": ["a"], "max_editor": ["b"])"), std::nullopt},
      {"duplicate required key", object_with(R"("logged_in": ["#chats"])"), std::nullopt},
      {"array of 3", R"([["#chats"], ["#send"], "b"])", std::nullopt},
      {"array of 4", array_of(4), required_only},
      {"array of 27", array_of(27), array_editor},
      {"array of 28", array_of(28), std::nullopt},
      {"array with a wrong type", R"([["#chats"], ["#send"], ["b"], "c"])", std::nullopt},
      {"json number", "42", std::nullopt},
      {"json string", R"("selectors")", std::nullopt},
      {"json null", "null", std::nullopt},
  };
}

// Each case gets a fresh TempDir, so nothing from an earlier case is seen. When c.file is nullopt,
// nothing is written and the path does not exist.
TEST(SelectorsTest, FileContents) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "selectors.json";
    if (c.file) dir.write("selectors.json", *c.file);
    auto loaded = gui::automation::load_selectors_from(path);
    // Both branches assert first, so a wrong ok() stops the case before *loaded is read on a
    // failure or error() is called on a success.
    if (c.expected) {
      ASSERT_TRUE(loaded.ok()) << loaded.error().full();
      EXPECT_EQ(*loaded, *c.expected);
    } else {
      ASSERT_FALSE(loaded.ok());
      // On failure the display shows only the file name; the parser's reason has to sit further
      // down the chain.
      EXPECT_EQ(loaded.error().display(), "selectors.json");
      EXPECT_GT(loaded.error().chain().size(), 1u) << "the cause stays under the context";
    }
  }
}

// A directory at the file's path exists but cannot be read as a file. It is treated like a missing
// file and yields the defaults, not an error.
TEST(SelectorsTest, UnreadableFileGivesTheDefaults) {
  TempDir dir;
  std::filesystem::create_directory(dir / "selectors.json");  // a folder cannot be read as a file
  auto loaded = gui::automation::load_selectors_from(dir / "selectors.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  EXPECT_EQ(*loaded, expected_defaults());
}

// load_selectors takes the data folder, not the file path. Nothing is kept between calls: each
// call sees what was last written, so writing "{}" makes a later call fail even after earlier
// calls succeeded.
TEST(SelectorsTest, EachCallReadsTheFileAgain) {
  TempDir dir;
  EXPECT_EQ(gui::automation::load_selectors(dir.path())->tg_send, expected_defaults().tg_send);
  dir.write("selectors.json", object_with(R"("tg_send": ["#new"])"));
  EXPECT_EQ(gui::automation::load_selectors(dir.path())->tg_send, SelectorList{"#new"});
  dir.write("selectors.json", "{}");
  EXPECT_FALSE(gui::automation::load_selectors(dir.path()).ok());
}

// Each call resolves selectors.json under the folder it is given. Two folders loaded in turn
// therefore keep their own contents, and a folder without the file gives the defaults.
TEST(SelectorsTest, EachDataFolderGivesItsOwnFile) {
  TempDir first, second, empty;
  first.write("selectors.json", object_with(R"("max_editor": ["#first"])"));
  second.write("selectors.json", object_with(R"("max_editor": ["#second"])"));
  EXPECT_EQ(gui::automation::selectors_file_path(first.path()), first / "selectors.json");
  EXPECT_EQ(gui::automation::load_selectors(first.path())->max_editor, SelectorList{"#first"});
  EXPECT_EQ(gui::automation::load_selectors(second.path())->max_editor, SelectorList{"#second"});
  auto defaults = gui::automation::load_selectors(empty.path());
  ASSERT_TRUE(defaults.ok()) << defaults.error().full();
  EXPECT_EQ(*defaults, expected_defaults());
}

}  // namespace
}  // namespace ostrel::test
