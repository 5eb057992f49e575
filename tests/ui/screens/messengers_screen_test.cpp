// The messengers body driven as a person would: the recipients card's input, chips and
// imports, the error card, the editor and the preview.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/files/zip_builder.h"
#include "support/ui/ui_driver.h"
#include "ui/screens/screens.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using R = gui::app::RecipientStatus;
using Lines = std::vector<std::string>;

// Id-only labels: `kInput` for the recipient input and `kField` for the message field.
constexpr const char* kInput = "##phone_input";
constexpr const char* kField = "##message_text";

// Draws the messengers body over the whole display with a fresh app for every test. The tests
// change `app` directly, call `show()`, then click and probe through `ui`.
class MessengersScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    write_config(dir / "data", quiet_config());
    app = fakes.create();
    ASSERT_TRUE(app);
    ui.frame([this] { draw(); });
    ui.frames(1);  // the chip area takes its height from the frame before
  }

  // A change of the state shows in the next frame, where the clicks go.
  void show() { ui.frames(2); }

  // The window covers the display and has no decoration, so the positions of items and texts are
  // measured in display coordinates.
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("body", nullptr, ImGuiWindowFlags_NoDecoration);
    gui::ui::central::show_messengers(*app, fakes.ui);
    ImGui::End();
  }

  // Whether anything of the last frame was drawn in the colour (small dots and thin outlines
  // share their vertex runs with the shapes around them, so the vertices are searched).
  static bool drawn(ImU32 colour) {
    // Before any frame has been drawn there is no draw data, and every colour counts as not drawn.
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr) return false;
    // The match is exact: a vertex counts only if its colour equals the value `rgb_colour` gives.
    for (const ImDrawList* list : data->CmdLists)
      for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour) return true;
    return false;
  }

  // An empty journal gives "", so comparisons fail with a readable message instead of calling
  // `back()` on an empty vector.
  std::string last_journal_line() const { return app->journal.empty() ? "" : app->journal.back(); }

  TempDir dir;
  AppFakes fakes{dir / "data"};
  std::unique_ptr<gui::app::OstrelApp> app;
  UiDriver ui;
};

// --- The input ---

TEST_F(MessengersScreen, TheMaskGrowsKeyByKey) {
  // The mask grows one digit at a time: after "9001" the field reads "+7(900)1". An eleventh digit
  // is dropped.
  ASSERT_TRUE(ui.click(kInput));
  ui.type("8");
  EXPECT_EQ(app->phone_input, "+7(") << "a leading 8 shows the prefix";
  const Lines expected = {"+7(9",       "+7(90",        "+7(900",        "+7(900)1",        "+7(900)12",
                          "+7(900)123", "+7(900)123-4", "+7(900)123-45", "+7(900)123-45-6", "+7(900)123-45-67"};
  const std::string digits = "9001234567";
  for (size_t i = 0; i < digits.size(); ++i) {
    ui.type(digits.substr(i, 1));
    EXPECT_EQ(app->phone_input, expected[i]) << "after " << digits.substr(0, i + 1);
  }
  ui.type("8");
  EXPECT_EQ(app->phone_input, "+7(900)123-45-67") << "ten digits at most";
}

// A code that begins with 7 or 8, typed digit by digit after the country's 8 or 7, stays the
// number typed; deleting back to the prefix empties the field.
TEST_F(MessengersScreen, ACodeBeginningWithSevenOrEightTypedKeyByKey) {
  // Each case gives the keys typed (blanks are skipped) and the field's expected text. In "8 8",
  // the second 8 is the code's first digit, not a second prefix.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"8 800 555 35 35", "+7(800)555-35-35"},
               {"7 701 123 45 67", "+7(701)123-45-67"},
               {"8 900 123 45 67", "+7(900)123-45-67"},
               {"8 8", "+7(8"}};
  // Every case starts from an empty, redrawn field. Escape leaves the field, so the next click
  // focuses it again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    app->phone_input.clear();
    show();
    ASSERT_TRUE(ui.click(kInput));
    for (const char key : std::string_view(c.typed))
      if (key != ' ') ui.type(std::string(1, key));
    EXPECT_EQ(app->phone_input, c.shown);
    ui.escape();
  }
  // Back to the prefix, then one more: the field is empty and stays so.
  app->phone_input.clear();
  show();
  ASSERT_TRUE(ui.click(kInput));
  ui.type("8");
  ui.type("9");
  EXPECT_EQ(app->phone_input, "+7(9");
  // One Backspace from "+7(9" takes the prefix with the digit, leaving "" rather than "+7(".
  ui.key(ImGuiKey_Backspace);
  EXPECT_EQ(app->phone_input, "");
  // The prefix alone is no number to add.
  ui.type("8");
  ASSERT_EQ(app->phone_input, "+7(");
  ASSERT_TRUE(ui.click("Добавить"));
  show();
  EXPECT_TRUE(app->phones.empty());
  EXPECT_TRUE(app->phone_input_error);
}

// Each case sets full-number mode, empties the field, then types key by key or pastes. Without the
// mode, "+380 50 123 45 67" fills the mask with its first ten digits, 3800501234…, giving
// "+7(380)501-23-45", and drops the 6 and 7. Cyrillic words are dropped, while Latin text and
// @-names are kept.
TEST_F(MessengersScreen, InputRules) {
  const struct {
    const char* typed;
    bool full_number_mode;
    bool paste;
    const char* kept;
  } cases[] = {
      {"7", false, false, "+7("},
      {"8 (900) 123-45-67 89", false, true, "+7(900)123-45-67"},
      {"79001234567123", false, true, "+7(900)123-45-67"},
      {"@ivan_petrov", false, false, "@ivan_petrov"},
      {"ivan 900", false, false, "ivan 900"},
      {"Иван Петров", false, false, ""},
      {"+380 50 123 45 67", true, false, "+380 50 123 45 67"},  // full-number mode keeps what is typed
      {"+380 50 123 45 67", true, true, "+380 50 123 45 67"},
      {"+380 50 123 45 67", false, false, "+7(380)501-23-45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    app->config.vip_full_number_mode = c.full_number_mode;
    app->phone_input.clear();
    show();
    ASSERT_TRUE(ui.click(kInput));
    if (c.paste)
      ui.paste(c.typed);
    else
      ui.type_keys(c.typed);
    EXPECT_EQ(app->phone_input, c.kept);
    ui.escape();
  }
}

// Enter and the add button both submit, empty the field and leave the focus in it. "89001234567"
// normalises to the first number already listed, so the list keeps three entries. Each added
// number starts as Pending.
TEST_F(MessengersScreen, EnterAndAddSubmitAndTheFocusReturns) {
  ASSERT_TRUE(ui.click(kInput));
  ui.type_keys("9001234567");
  ui.press_enter();
  show();
  EXPECT_EQ(app->phones, Lines{"+7(900)123-45-67"});
  EXPECT_EQ(app->phone_input, "");
  // The next number goes straight into the field.
  ui.type_keys("9007654321");
  EXPECT_EQ(app->phone_input, "+7(900)765-43-21");
  ASSERT_TRUE(ui.click("Добавить"));
  show();
  EXPECT_EQ(app->phones, (Lines{"+7(900)123-45-67", "+7(900)765-43-21"}));
  EXPECT_EQ(app->phone_input, "");
  ui.type_keys("@durov");
  EXPECT_EQ(app->phone_input, "@durov") << "the field has the focus after a click on Добавить";
  ui.press_enter();
  show();
  // A repeat adds nothing and still empties the field.
  ui.type_keys("89001234567");
  ui.press_enter();
  show();
  EXPECT_EQ(app->phones, (Lines{"+7(900)123-45-67", "+7(900)765-43-21", "@durov"}));
  EXPECT_EQ(app->phone_input, "");
  EXPECT_EQ(app->phone_status, (std::vector<R>{R::Pending, R::Pending, R::Pending}));
}

TEST_F(MessengersScreen, ABlankSubmitMarksTheInputUntilTheNextKeystroke) {
  ASSERT_TRUE(ui.click(kInput));
  // Three blanks count as an empty submit: the error flag is set and nothing is added.
  ui.type("   ");
  ASSERT_TRUE(ui.click("Добавить"));
  show();
  EXPECT_TRUE(app->phone_input_error);
  EXPECT_TRUE(app->phones.empty());
  const auto message = ui.text("Введите номер телефона или аккаунт");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->colour, rgb_colour(0xF28A1C));
  EXPECT_TRUE(drawn(rgb_colour(0xF28A1C))) << "the input's orange border";
  // 6 points under the input's row (34 high, its "Добавить" centred in it).
  const auto add = ui.item("Добавить");
  ASSERT_TRUE(add);
  // Worked example: with the button spanning y 100..130, its centre is 115, the row's bottom is
  // 132, and the message's top is expected near 138.
  EXPECT_NEAR(message->min.y - ((add->min.y + add->max.y) / 2 + 17), 6, 0.75f);
  // The flag is cleared by the keystroke itself. The message disappears only in the frames drawn
  // after it.
  ui.type("9");
  EXPECT_FALSE(app->phone_input_error);
  show();
  EXPECT_FALSE(ui.text("Введите номер телефона или аккаунт"));
}

TEST_F(MessengersScreen, HintByMessenger) {
  // The hint depends on the messenger: the Telegram one allows @-names, and the WhatsApp one shows
  // only the number's format.
  app->messenger = gui::app::Messenger::Telegram;
  show();
  EXPECT_TRUE(ui.text("+7 900… или @username"));
  app->messenger = gui::app::Messenger::WhatsApp;
  show();
  EXPECT_TRUE(ui.text("+7 900 000-00-00"));
  EXPECT_EQ(ui.text("+7 900 000-00-00")->colour, rgb_colour(0x9AA3B2));
}

// --- Chips ---

TEST_F(MessengersScreen, ThreeChipsAndTheOverflowWithTheTotal) {
  // Four numbers show three chips. The fourth is reached through the overflow button, whose label
  // carries the total, and clicking it sets `show_all_recipients`.
  app->set_phones({"+7(900)000-00-01", "+7(900)000-00-02", "+7(900)000-00-03", "+7(900)000-00-04"});
  show();
  EXPECT_TRUE(ui.text("+7(900)000-00-01"));
  EXPECT_TRUE(ui.text("+7(900)000-00-03"));
  EXPECT_FALSE(ui.text("+7(900)000-00-04"));
  EXPECT_TRUE(ui.text("4 номера"));
  ASSERT_TRUE(ui.has("…  4"));
  ASSERT_TRUE(ui.click("…  4"));
  EXPECT_TRUE(app->show_all_recipients);
}

TEST_F(MessengersScreen, ChipColoursByStatusAndRemovalKeepsThem) {
  app->set_phones({"+7(900)000-00-01", "+7(900)000-00-02", "+7(900)000-00-03"});
  // The statuses are matched to the numbers by position, first to first.
  app->phone_status = {R::InProgress, R::Sent, R::Failed};
  show();
  // The dots (in progress, sent, failed) and the borders of sent and failed chips.
  for (const uint32_t colour : {0xC9D2E0u, 0x2A6FDBu, 0xC4574Eu, 0xC7DAF7u, 0xEAC5C1u})
    EXPECT_TRUE(drawn(rgb_colour(colour))) << std::hex << colour;
  // The crosses are found by their "×" label in drawing order. The first one's id is kept, because
  // the list changes after the click.
  const auto crosses = ui.probe().find_all("×");
  ASSERT_EQ(crosses.size(), 3u);
  const ImGuiID first = crosses[0]->id;
  ASSERT_TRUE(ui.click(first));
  show();
  // Removing a chip removes its status at the same position, so the remaining statuses stay with
  // their numbers.
  EXPECT_EQ(app->phones, (Lines{"+7(900)000-00-02", "+7(900)000-00-03"}));
  EXPECT_EQ(app->phone_status, (std::vector<R>{R::Sent, R::Failed}));
  EXPECT_FALSE(drawn(rgb_colour(0xC9D2E0))) << "the removed chip's dot is gone";
  EXPECT_TRUE(drawn(rgb_colour(0xC4574E)));
  EXPECT_TRUE(drawn(rgb_colour(0xEAC5C1)));
}

TEST_F(MessengersScreen, ClearEmptiesTheList) {
  app->set_phones({"+7(900)000-00-01"});
  show();
  // The click empties both vectors at once. The clear button disappears only after the list is
  // redrawn empty.
  ASSERT_TRUE(ui.click("Очистить"));
  EXPECT_TRUE(app->phones.empty());
  EXPECT_TRUE(app->phone_status.empty());
  show();
  EXPECT_FALSE(ui.has("Очистить"));
  EXPECT_TRUE(ui.text("0 номеров"));
}

// --- Imports ---

TEST_F(MessengersScreen, ImportsThroughTheFileDialog) {
  // The text file has one line without a number, which is skipped, and "89007654321", which is
  // normalised to the mask. The fake dialog records the filter each import asks for.
  const fs::path txt = dir.write("номера.txt", "+7 900 111-22-33\nне номер\n89007654321\n");
  const fs::path xlsx = fs::path(::ostrel::test::build_paths::test_data_dir()) / "xlsx" / "exceljs_book.xlsx";
  fakes.dialogs->answers.push_back({txt});
  ASSERT_TRUE(ui.click("Импорт TXT"));
  EXPECT_EQ(app->phones, (Lines{"+7(900)111-22-33", "+7(900)765-43-21"}));
  EXPECT_EQ(last_journal_line(), "Импорт TXT: 2 номеров");
  ASSERT_EQ(fakes.dialogs->calls.size(), 1u);
  ASSERT_EQ(fakes.dialogs->calls[0].filters.size(), 1u);
  EXPECT_EQ(fakes.dialogs->calls[0].filters[0].name, "Текст");
  EXPECT_EQ(fakes.dialogs->calls[0].filters[0].extensions, Lines{"txt"});

  // Setting one status to Sent shows that the workbook import resets every status to Pending.
  app->phone_status[0] = R::Sent;
  fakes.dialogs->answers.push_back({xlsx});
  ASSERT_TRUE(ui.click("Импорт Excel"));
  // The workbook's number falls between the two already listed, and the journal reports the three
  // numbers now held.
  EXPECT_EQ(app->phones, (Lines{"+7(900)111-22-33", "+7(900)123-45-67", "+7(900)765-43-21"}));
  EXPECT_EQ(app->phone_status, (std::vector<R>{R::Pending, R::Pending, R::Pending}));
  EXPECT_EQ(last_journal_line(), "Импорт XLSX: 3 номеров");
  EXPECT_EQ(fakes.dialogs->calls[1].filters[0].name, "Excel");
  EXPECT_EQ(fakes.dialogs->calls[1].filters[0].extensions, Lines{"xlsx"});

  // Cancelling changes nothing.
  ASSERT_TRUE(ui.click("Импорт TXT"));
  EXPECT_EQ(app->phones.size(), 3u);
  // Full-number mode reaches the loader.
  app->config.vip_full_number_mode = true;
  fakes.dialogs->answers.push_back({xlsx});
  ASSERT_TRUE(ui.click("Импорт Excel"));
  // The ten digits shown as +7(900)123-45-67 are sent to 79001234567, listed already.
  EXPECT_EQ(app->phones, (Lines{"79001234567", "79007654321", "89001112233"}));
}

// Lines with digits that give no number, and numbers Excel cut to an exponent, are told in a
// line of their own after the import's count, also when nothing else was found.
TEST_F(MessengersScreen, AnImportSaysWhichLinesGaveNoNumber) {
  fakes.dialogs->answers.push_back(
      {dir.write("клиенты.txt",
                 "+7 900 111-22-33\n8 900 111-22\nИван 7,9E+10\nпривет\n89007654321 дом 12\n"
                 "кв. 5, 8 900 111 2\n")});
  ASSERT_TRUE(ui.click("Импорт TXT"));
  EXPECT_EQ(app->phones, (Lines{"+7(900)111-22-33", "+7(900)765-43-21"}));
  ASSERT_GE(app->journal.size(), 2u);
  // The count comes first, and the report follows as the last journal line.
  EXPECT_EQ(app->journal[app->journal.size() - 2], "Импорт TXT: 2 номеров");
  EXPECT_EQ(last_journal_line(),
            "Из файла клиенты.txt не импортированы: 2 строки с цифрами, в которых не найден номер (первая — строка "
            "2: «8 900 111-22»); 1 номер, записанный с экспонентой (первый — строка 3: 7,9E+10): так Excel "
            "сокращает длинные числа, и цифры номера потеряны — отформатируйте столбец как текстовый или как "
            "числовой без экспоненты, сохраните файл ещё раз и импортируйте его снова.");

  app->journal.clear();
  // A header line and two exponent lines yield no numbers at all. The list stays as it was, an
  // error is raised, and the journal still receives the report.
  fakes.dialogs->answers.push_back({dir.write("экспонента.txt", "Телефон\n7,90011E+10\n9E+09\n")});
  ASSERT_TRUE(ui.click("Импорт TXT"));
  EXPECT_EQ(app->phones.size(), 2u) << "the list is kept";
  ASSERT_TRUE(app->last_error);
  EXPECT_EQ(app->last_error->rfind("В файле «экспонента.txt» не найдено ни одного номера", 0), 0u) << *app->last_error;
  EXPECT_EQ(last_journal_line().rfind("Из файла экспонента.txt не импортированы: 2 номера, записанных с экспонентой "
                                      "(первый — строка 2: 7,90011E+10)",
                                      0),
            0u)
      << last_journal_line();
}

// A file that brings no numbers keeps the list and says what is wrong with it in a user's
// words; a good import afterwards clears the card.
TEST_F(MessengersScreen, AFileWithoutNumbersKeepsTheListAndSaysWhy) {
  // Each case is a file that brings no numbers: empty or garbage text, bytes that are not a zip, a
  // zip with no workbook, a workbook whose XML is cut off, one without sheets, and one with an
  // empty sheet.
  const struct {
    const char* name;
    std::string bytes;
    bool excel;
    const char* says;
  } cases[] = {
      {"пусто.txt", "", false, "В файле «пусто.txt» не найдено ни одного номера — список оставлен как был."},
      {"мусор.txt", "привет\nне номер\n12\n", false, "В файле «мусор.txt» не найдено ни одного номера"},
      {"list.xlsx", std::string("\x13\x8f\x00\xa7 random bytes \xff\xfe", 20), true,
       "Файл «list.xlsx» — не книга Excel"},
      {"архив.xlsx", test::make_zip({{"readme.txt", "не книга"}}), true, "Файл «архив.xlsx» — не книга Excel"},
      {"битая.xlsx",
       [] {
         // The workbook's own XML is replaced with a cut-off fragment, while its sheet still holds
         // a number.
         auto parts = test::minimal_workbook("<row r=\"1\"><c r=\"A1\"><v>79001234567</v></c></row>");
         for (auto& part : parts)
           if (part.name == "xl/workbook.xml") part.data = "<workbook><sheets><sheet";
         return test::make_zip(parts);
       }(),
       true, "Книга Excel «битая.xlsx» повреждена"},
      {"без листов.xlsx", test::make_zip(test::workbook_without_sheets()), true,
       "В книге Excel «без листов.xlsx» нет ни одного листа."},
      {"пустая.xlsx", test::make_zip(test::minimal_workbook("")), true,
       "В файле «пустая.xlsx» не найдено ни одного номера"},
  };
  const fs::path good = dir.write("хорошие.txt", "+7 900 111-22-33\n");
  // Each case starts from a one-number list and an empty journal. `rfind(says, 0) == 0` checks
  // that the error starts with `says`.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->set_phones({"+7(900)000-00-01"});
    app->journal.clear();
    show();
    fakes.dialogs->answers.push_back({dir.write(c.name, c.bytes)});
    ASSERT_TRUE(ui.click(c.excel ? "Импорт Excel" : "Импорт TXT"));
    EXPECT_EQ(app->phones, Lines{"+7(900)000-00-01"});
    ASSERT_TRUE(app->last_error);
    EXPECT_EQ(app->last_error->rfind(c.says, 0), 0u) << *app->last_error;
    EXPECT_TRUE(app->journal.empty()) << last_journal_line();
    show();
    // The error card's text is found by the first 24 bytes of the expected message.
    const auto shown = ui.text(std::string(c.says).substr(0, 24));
    ASSERT_TRUE(shown) << "the error card shows it";
    EXPECT_EQ(shown->colour, rgb_colour(0xC4574E));

    // A good import right after the failure replaces the list and clears the error.
    fakes.dialogs->answers.push_back({good});
    ASSERT_TRUE(ui.click("Импорт TXT"));
    EXPECT_EQ(app->phones, Lines{"+7(900)111-22-33"});
    EXPECT_FALSE(app->last_error) << "a good import clears the card";
  }
  // A file gone between the dialog and the read.
  fakes.dialogs->answers.push_back({dir.path() / core::path_from_utf8("нет.txt")});
  ASSERT_TRUE(ui.click("Импорт TXT"));
  EXPECT_EQ(app->last_error.value_or(""), "Файл «нет.txt» не найден.");
}

// A good import takes back its own error only: a run's failure or a driver error the user has
// not read stays on the card, also after a failed import in between was replaced by it.
TEST_F(MessengersScreen, AGoodImportClearsOnlyAnImportsError) {
  const fs::path good = dir.write("хорошие.txt", "+7 900 111-22-33\n");
  const fs::path empty = dir.write("пусто.txt", "");
  const std::string run_failure = "Не удалось запустить WebDriver: connection refused";
  // `left` is the error expected once the good import has run: the run's failure, or nothing when
  // the only error was an import's.
  const struct {
    const char* what;
    bool import_fails_first;
    bool run_fails_after;
    std::optional<std::string> left;
  } cases[] = {
      {"a run's failure", false, true, run_failure},
      {"a failed import, then a run's failure", true, true, run_failure},
      {"a failed import", true, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app->last_error.reset();
    show();
    if (c.import_fails_first) {
      fakes.dialogs->answers.push_back({empty});
      ASSERT_TRUE(ui.click("Импорт TXT"));
      ASSERT_TRUE(app->last_error);
    }
    if (c.run_fails_after) {
      // The failure arrives as a `UiMsg` on `ui_tx`, and `pump` delivers it to the app, just like
      // a finished run.
      ASSERT_TRUE(app->ui_tx.send(gui::app::UiMsg{gui::app::BroadcastFinished::failed(run_failure)}));
      app->pump(fakes.ui);
      ASSERT_EQ(app->last_error.value_or(""), run_failure);
    }
    show();
    fakes.dialogs->answers.push_back({good});
    ASSERT_TRUE(ui.click("Импорт TXT"));
    EXPECT_EQ(app->phones, Lines{"+7(900)111-22-33"});
    EXPECT_EQ(app->last_error, c.left);
    show();
    // Only `run_failure` contains "WebDriver", so the card's text shows whether an error is left.
    EXPECT_EQ(ui.text("WebDriver").has_value(), c.left.has_value()) << "the card";
  }
}

// --- The error card ---

TEST_F(MessengersScreen, ErrorCardTextsAndDetails) {
  // Each raw error maps to the text shown on the card, and `more` says whether a details button
  // appears. Blanks around the error are trimmed, and a multi-line error shows only its first
  // line.
  const struct {
    const char* error;
    const char* shown;
    bool more;
  } cases[] = {
      {"Session not created: THIS VERSION OF CHROMEDRIVER ONLY SUPPORTS Chrome 114", "Версия драйвера не совпадает",
       true},
      {"Не удалось запустить WebDriver: SESSION NOT CREATED", "Не удалось запустить WebDriver. Проверьте", true},
      {"Не удалось запустить WebDriver: session not created (version 120)", "Версия драйвера не совпадает", true},
      {"Нет адресатов", "Нет адресатов", false},
      {"  Нет адресатов  ", "Нет адресатов", false},
      {"Первая строка\nвторая строка", "Первая строка", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    app->last_error = c.error;
    show();
    EXPECT_TRUE(ui.text(c.shown));
    EXPECT_TRUE(ui.text("⚠"));
    EXPECT_EQ(ui.has("Подробнее"), c.more);
    EXPECT_FALSE(ui.text("вторая строка"));
  }
  // The loop left the last case's error in place, and that case shows the details button.
  ASSERT_TRUE(ui.click("Подробнее"));
  EXPECT_TRUE(app->show_error_details);
  ASSERT_TRUE(ui.click("×##error_card"));
  EXPECT_FALSE(app->last_error);
  EXPECT_FALSE(app->show_error_details) << "the error window closes with the card";
  show();
  EXPECT_FALSE(ui.text("⚠"));
}

// --- The editor ---

TEST_F(MessengersScreen, ModeCheckBoxesExcludeEachOther) {
  // The two mode boxes exclude each other: checking either one clears the other, and unchecking
  // leaves both off.
  ASSERT_TRUE(ui.click("Ждать ответа"));
  EXPECT_TRUE(app->wait_for_reply);
  ASSERT_TRUE(ui.click("Шаблон (.xlsx)"));
  EXPECT_TRUE(app->use_template);
  EXPECT_FALSE(app->wait_for_reply);
  ASSERT_TRUE(ui.click("Ждать ответа"));
  EXPECT_TRUE(app->wait_for_reply);
  EXPECT_FALSE(app->use_template);
  ASSERT_TRUE(ui.click("Ждать ответа"));
  EXPECT_FALSE(app->wait_for_reply);
  EXPECT_FALSE(app->use_template);
}

TEST_F(MessengersScreen, HelpButtonsOpenTheirWindows) {
  // The two "?" buttons are told apart by drawing order: the wait help comes first, then the
  // template help.
  const auto helps = ui.probe().find_all("?");
  ASSERT_EQ(helps.size(), 2u);
  const ImGuiID wait_help = helps[0]->id, template_help = helps[1]->id;
  ASSERT_TRUE(ui.click(wait_help));
  EXPECT_TRUE(app->show_wait_mode_help);
  EXPECT_FALSE(app->show_template_help);
  ASSERT_TRUE(ui.click(template_help));
  EXPECT_TRUE(app->show_template_help);
}

TEST_F(MessengersScreen, ALockedFieldKeepsItsTextAndDropsEmoji) {
  app->message = "Текст";
  app->use_template = true;
  show();
  // With a template chosen, the field is disabled. Typing into it and picking an emoji both leave
  // the message as it was.
  EXPECT_TRUE(ui.item(kField)->disabled);
  EXPECT_TRUE(ui.text("Текст"));
  ui.click(kField);
  ui.type("x");
  ASSERT_TRUE(ui.click("Эмодзи"));
  ASSERT_TRUE(ui.click("👋"));
  EXPECT_EQ(app->message, "Текст");
  app->message.clear();
  // With an empty message, the locked field shows where its text comes from instead.
  show();
  EXPECT_TRUE(ui.text("Текст берётся из файла шаблона (.xlsx)"));
}

TEST_F(MessengersScreen, AnEmojiLandsAtTheCursor) {
  app->message = "Привет мир";
  show();
  EXPECT_TRUE(ui.text("Введите текст сообщения…") == std::nullopt);
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  // Six presses pass the six letters of the first word, since the cursor moves by characters, not
  // bytes.
  for (int i = 0; i < 6; ++i) ui.key(ImGuiKey_RightArrow);
  ASSERT_TRUE(ui.click("Эмодзи"));
  ASSERT_TRUE(ui.click("👋"));
  EXPECT_EQ(app->message, "Привет👋 мир");
  // The second emoji follows the first, so the cursor moved past the insert.
  ASSERT_TRUE(ui.click("❤️"));
  EXPECT_EQ(app->message, "Привет👋❤️ мир") << "the cursor stands after the emoji";
  show();
  // Worked count: 6 letters, 1 for 👋, 2 for ❤️ (the heart and its variation selector), 1 blank and
  // 3 letters make 13.
  EXPECT_TRUE(ui.text("13 симв.")) << ui.all_text();
}

TEST_F(MessengersScreen, AnEmojiWithoutACursorIsAppended) {
  app->message = "Привет";
  show();
  ASSERT_TRUE(ui.click("Эмодзи"));
  // With no cursor in the field, the emoji goes at the end of the message.
  ASSERT_TRUE(ui.click("🎉"));
  EXPECT_EQ(app->message, "Привет🎉");
}

TEST_F(MessengersScreen, PictureAndTemplateChoosers) {
  fakes.dialogs->answers.push_back({dir / "фото.png"});
  // The fake dialog answers with a file that need not exist; only the chosen path is checked.
  ASSERT_TRUE(ui.click("Картинка"));
  ASSERT_TRUE(app->image_path);
  EXPECT_EQ(fakes.dialogs->calls[0].filters[0].name, "Изображения");
  EXPECT_EQ(fakes.dialogs->calls[0].filters[0].extensions, (Lines{"png", "jpg", "jpeg", "webp"}));
  show();
  EXPECT_TRUE(ui.text("фото.png"));
  // Once a picture is chosen, its name chip replaces the picture button, and the chip's cross
  // clears the choice.
  EXPECT_FALSE(ui.has("Картинка"));
  ASSERT_TRUE(ui.click("×##image"));
  EXPECT_FALSE(app->image_path);

  app->use_template = true;
  show();
  const fs::path workbook = dir / "мой шаблон.xlsx";
  fakes.dialogs->answers.push_back({workbook});
  ASSERT_TRUE(ui.click("Выбрать шаблон…"));
  EXPECT_EQ(app->template_path, core::path_to_utf8(workbook));
  show();
  EXPECT_TRUE(ui.text("мой шаблон.xlsx"));
  // Cancelling keeps the choice.
  ASSERT_TRUE(ui.click("мой шаблон.xlsx"));
  EXPECT_EQ(app->template_path, core::path_to_utf8(workbook));
}

// A long picture name is shortened in the middle, keeps its extension, and its chip ends
// before the character count, in the default window and the smallest one.
TEST_F(MessengersScreen, ALongPictureNameFitsBeforeTheCount) {
  app->image_path = dir / "WhatsApp Image 2024-01-15 at 14.30.22.jpeg";
  app->message = "Привет";
  // The check is repeated at three window sizes. The name is either whole, or shortened with "…"
  // and still ending in ".jpeg"; it ends before the cross, and the cross plus 9 points ends before
  // the count.
  for (const ImVec2 window : {ImVec2(1060, 820), ImVec2(900, 640), ImVec2(700, 640)}) {
    SCOPED_TRACE(window.x);
    ui.set_display_size(window);
    show();
    const auto count = ui.text("6 симв.");
    const auto cross = ui.item("×##image");
    ASSERT_TRUE(count && cross) << ui.all_text();
    std::optional<DrawnText> name;
    for (const DrawnText& t : ui.texts())
      if (t.text.starts_with("WhatsApp")) name = t;
    ASSERT_TRUE(name) << ui.all_text();
    EXPECT_TRUE(name->text == "WhatsApp Image 2024-01-15 at 14.30.22.jpeg" ||
                (name->text.find("…") != std::string::npos && name->text.ends_with(".jpeg")))
        << name->text;
    EXPECT_LE(name->max.x, cross->min.x);
    EXPECT_LE(cross->max.x + 9, count->min.x) << "the chip (cross and margin) ends before the count";
  }
}

// The picture's chip sits on the toolbar's line, centred like the emoji button beside it, with
// its name centred on its "×" and the cross 4 points inside the chip's top and bottom.
TEST_F(MessengersScreen, ThePictureChipIsCentredOnTheToolbarsLine) {
  for (const char* name : {"фото.png", "WhatsApp Image 2024-01-15 at 14.30.22.jpeg"}) {
    SCOPED_TRACE(name);
    app->image_path = dir.path() / core::path_from_utf8(name);
    show();
    const auto emoji = ui.item("Эмодзи");
    const auto cross = ui.item("×##image");
    ASSERT_TRUE(emoji && cross) << ui.all_text();
    std::optional<DrawnRect> chip;
    // The chip is the rectangle in the chip's fill colour that encloses the cross.
    for (const DrawnRect& r : ui.rects_of(rgb_colour(0xEAF1FC)))
      if (r.min.x <= cross->min.x && r.max.x >= cross->max.x && r.min.y <= cross->max.y && r.max.y >= cross->min.y)
        chip = r;
    ASSERT_TRUE(chip) << "the chip's fill around its cross";
    std::optional<DrawnText> shown, cross_text;
    // Only texts in the chip's blue are taken: the "×" within the cross's item, and the name to
    // the cross's left inside the chip.
    for (const DrawnText& t : ui.texts()) {
      if (t.colour != rgb_colour(0x2A6FDB)) continue;
      if (t.text == "×" && t.min.x >= cross->min.x - 0.5f && t.max.x <= cross->max.x + 0.5f) cross_text = t;
      if (t.text.size() > 4 && t.max.x <= cross->min.x && t.min.x >= chip->min.x) shown = t;
    }
    ASSERT_TRUE(shown && cross_text) << ui.all_text();
    const auto middle = [](ImVec2 min, ImVec2 max) { return (min.y + max.y) / 2; };
    EXPECT_NEAR(middle(chip->min, chip->max), middle(emoji->min, emoji->max), 0.5f) << "on the toolbar's line";
    EXPECT_NEAR(middle(shown->min, shown->max), middle(cross_text->min, cross_text->max), 0.5f)
        << "the name centred on its cross";
    // The fill's opaque edge lies half a point inside the chip.
    EXPECT_NEAR(cross->min.y - (chip->min.y - 0.5f), 4, 0.75f);
    EXPECT_NEAR((chip->max.y + 0.5f) - cross->max.y, 4, 0.75f);
  }
}

// A long workbook name is shortened in its middle like the picture's, keeps its extension and
// ends inside the editor card (at its character count's right edge).
TEST_F(MessengersScreen, ALongTemplateNameStaysInTheEditorCard) {
  // The name is longer than the editor card at both window sizes tried.
  const std::string name = "Шаблон рассылки для постоянных клиентов магазина на декабрь 2024 финал.xlsx";
  app->use_template = true;
  app->template_path = core::path_to_utf8(dir.path() / core::path_from_utf8(name));
  for (const ImVec2 window : {ImVec2(1060, 820), ImVec2(900, 640)}) {
    SCOPED_TRACE(window.x);
    ui.set_display_size(window);
    show();
    const gui::ui::ProbedItem* chooser = nullptr;
    // The chooser's visible label is the shown name, so it is found by its "##template" id suffix.
    for (const auto& item : ui.items())
      if (item.label.ends_with("##template")) chooser = &item;
    ASSERT_TRUE(chooser);
    const auto count = ui.text("0 симв.");
    ASSERT_TRUE(count) << ui.all_text();
    EXPECT_LE(chooser->max.x, count->max.x + 0.5f) << "inside the editor card";
    const auto shown = ui.text("Шаблон рассылки");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->text == name ||
                (shown->text.find("…") != std::string::npos && shown->text.ends_with("финал.xlsx")))
        << shown->text;
    EXPECT_LE(shown->max.x, chooser->max.x);
  }
}

// The gaps between the editor's small items and above the bubble's time are the given ones.
TEST_F(MessengersScreen, SmallGapsAreExact) {
  app->message = "Привет, друг";
  show();
  const auto caption = ui.text("Выбор режима");
  const auto wait = ui.item("Ждать ответа");
  const auto tpl = ui.item("Шаблон (.xlsx)");
  const auto bubble = ui.text("Привет, друг");
  const auto time = ui.text("12:04");
  ASSERT_TRUE(caption && wait && tpl && bubble && time) << ui.all_text();
  // A mode row is 30 high with its check box centred in it.
  const auto row_top = [](const gui::ui::ProbedItem& box) { return box.min.y - (30 - (box.max.y - box.min.y)) / 2; };
  EXPECT_NEAR(row_top(*wait) - caption->max.y, 6, 0.5f);
  // Each row is 30 high, so the second row's top is the first row's top plus 30, plus the 4-point
  // gap.
  EXPECT_NEAR(row_top(*tpl) - (row_top(*wait) + 30), 4, 0.5f);
  EXPECT_NEAR(time->min.y - bubble->max.y, 2, 0.5f);
}

TEST_F(MessengersScreen, PreviewHintForBlanksAndTheBubble) {
  // Blanks and line breaks count 4 characters, yet the preview still shows its hint, which is
  // drawn on the chip's fill colour.
  app->message = " \n \n";
  show();
  EXPECT_TRUE(ui.text("Начните печатать —"));
  EXPECT_TRUE(ui.text("сообщение появится здесь"));
  EXPECT_TRUE(ui.text("4 симв."));
  EXPECT_TRUE(ui.rects_of(rgb_colour(0xEAF1FC)).size() >= 1u);

  // Once the message has visible text, the bubble and its time replace the hint. The preview shows
  // "{1|2}" as typed, without expanding it.
  app->message = "Привет,\nдруг {1|2}";
  show();
  EXPECT_FALSE(ui.text("Начните печатать —"));
  EXPECT_TRUE(ui.text("12:04"));
  EXPECT_TRUE(ui.text("{1|2}")) << "the preview shows the text as typed";
}

TEST_F(MessengersScreen, ANarrowWindowKeepsTheColumnWidths) {
  // At 420 points wide, the field stays 140 wide and the preview's widest frame stays 180, within
  // 1.5 points.
  ui.set_display_size(ImVec2(420, 820));
  show();
  const auto field = ui.item(kField);
  ASSERT_TRUE(field);
  EXPECT_NEAR(field->max.x - field->min.x, 180 - 40, 0.5);
  // The preview's screen (its page-coloured frame) is the preview's content width.
  const auto screens = ui.rects_of(rgb_colour(0xF4F6FA));
  ASSERT_FALSE(screens.empty());
  float widest = 0;
  for (const auto& r : screens) widest = std::max(widest, r.max.x - r.min.x);
  EXPECT_NEAR(widest, 220 - 40, 1.5);
}

}  // namespace
}  // namespace ostrel::test
