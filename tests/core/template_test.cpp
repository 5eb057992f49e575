/*
 * Checks how template workbooks are written and read: the example writers are checked against an
 * outside reader and against the program's own loaders, and workbooks from other spreadsheet
 * writers must load alike. The tests also cover the layout rules of the first sheet (phone column,
 * header detection, rows dropped), the error chains for unreadable files, and the cell rules:
 * pause and reply-wait parsing, cell text, {{n}} column placeholders, _name_ and _city_, and named
 * placeholders in plain text and HTML. Workbooks are built in a temporary folder with
 * test::write_book or taken from the build's xlsx test data.
 */
#include "core/template.h"

#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "core/xlsx_writer.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/files/workbook_writer.h"
#include "support/files/xlsx_readback.h"
#include "support/files/zip_builder.h"
#include "support/processes/linux_only.h"

namespace ostrel::core {
namespace {

using nlohmann::json;

// Fixtures live in the xlsx subfolder of the build's test data folder.
std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(::ostrel::test::build_paths::test_data_dir()) / "xlsx" / name;
}

using Cell = test::BookCell;

// Every generated workbook goes into the test's temporary folder, so cases that reuse a name
// overwrite the earlier file.
std::filesystem::path write_book(const test::TempDir& dir, const std::string& name,
                                 const std::vector<std::vector<Cell>>& rows) {
  return test::write_book(dir / name, rows);
}

RowCells row_of(const std::vector<std::string>& texts) {
  RowCells row;
  // An empty string becomes an empty cell, not an empty text cell, so the placeholder cases see a
  // missing value.
  for (const auto& t : texts) row.push_back(t.empty() ? CellValue{} : CellValue::make_text(t));
  return row;
}

// ---- Example workbooks

TEST(TemplateExamples, ReadBackInAnIndependentReaderAndInOurLoaders) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  // The writers must create the missing Templates folder themselves.
  const auto broadcast = dir / "Templates" / "пример_шаблон.xlsx";  // the folder does not exist yet
  const auto wait = dir / "Templates" / "пример_ожидание.xlsx";
  ASSERT_TRUE(write_example_template(broadcast).ok());
  ASSERT_TRUE(write_example_wait_template(wait).ok());

  struct Expected {
    std::filesystem::path path;
    std::vector<std::string> header;
    std::vector<json> row2, row3;
    std::map<std::string, double> widths;
  };
  // One expectation set per example workbook covers the header, the two data rows as JSON values
  // and the column widths. Only column C holds numbers.
  const Expected cases[] = {
      {broadcast,
       {"Телефон", "Сообщение", "Пауза, сек", "Имя"},
       {"79001234567", "Здравствуйте, {{4}}! Спасибо, что выбрали нас. Ваш промокод: ЗОРВИК10", 0, "Иван"},
       {"79007654321", "Привет, {{4}}! У нас для вас {скидка|специальное предложение} 🎁", 5, "Ольга"},
       {{"A", 16}, {"B", 56}, {"C", 12}, {"D", 16}}},
      {wait,
       {"Телефон", "Приветствие", "Ожидание, мин", "Сообщение"},
       {"79001234567", "Здравствуйте! Это компания ЗорвикКофе 👋", 10,
        "Спасибо, что откликнулись! Держите промокод на скидку 15%: ЗОРВИК15"},
       {"79007654321", "Привет! У нас для вас хорошая новость 🎉", 5,
        "Рады, что ответили! Подробности акции: https://zorvik-coffee.example/akciya"},
       {{"A", 16}, {"B", 42}, {"C", 14}, {"D", 52}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const json book = test::inspect_xlsx(c.path);
    ASSERT_EQ(book["sheets"].size(), 1u);
    const json& sheet = book["sheets"][0];
    EXPECT_EQ(sheet["title"], "Sheet1");
    const json& rows = sheet["rows"];
    ASSERT_EQ(rows.size(), 3u);
    for (size_t col = 0; col < 4; ++col) {
      EXPECT_EQ(rows[0][col]["v"], c.header[col]);
      EXPECT_TRUE(rows[0][col]["bold"].get<bool>());
      for (size_t r = 1; r <= 2; ++r) {
        const json& cell = rows[r][col];
        EXPECT_EQ(cell["v"], (r == 1 ? c.row2 : c.row3)[col]);
        EXPECT_EQ(cell["t"], col == 2 ? "n" : "s");  // column C holds numbers, the rest text
        EXPECT_FALSE(cell["bold"].get<bool>());
      }
    }
    ASSERT_EQ(sheet["widths"].size(), 4u);
    for (const auto& [letter, width] : c.widths) {
      // The writer stores the width with the font's padding added (about 0.71 of a character).
      EXPECT_NEAR(sheet["widths"][letter].get<double>(), width + 0.71, 0.01) << letter;
    }
  }

  // The broadcast loader cuts the phone to ten digits, fills {{4}} from column D, and leaves the
  // spintax braces for a later step.
  auto rows = load_template_rows(broadcast, false);
  ASSERT_TRUE(rows.ok()) << rows.error().full();
  EXPECT_EQ(*rows, (std::vector<TemplateRow>{
                       {"9001234567", "Здравствуйте, Иван! Спасибо, что выбрали нас. Ваш промокод: ЗОРВИК10", 0},
                       {"9007654321", "Привет, Ольга! У нас для вас {скидка|специальное предложение} 🎁", 5},
                   }));
  // Column C holds minutes: 10 becomes 600 seconds and 5 becomes 300. With the second argument
  // true the phone comes back exactly as written in the sheet.
  auto waits = load_wait_reply_template(wait, true);
  ASSERT_TRUE(waits.ok()) << waits.error().full();
  ASSERT_EQ(waits->size(), 2u);
  EXPECT_EQ((*waits)[0], (WaitReplyRow{"79001234567", "Здравствуйте! Это компания ЗорвикКофе 👋",
                                       "Спасибо, что откликнулись! Держите промокод на скидку 15%: ЗОРВИК15", 600}));
  EXPECT_EQ((*waits)[1].wait_secs, 300u);

  // Writing again replaces the file; a folder that cannot be made fails with its own message.
  ASSERT_TRUE(write_example_template(broadcast).ok());
  // A plain file named "file" occupies the spot where a folder must be created, so the write
  // fails. Its error is a single link and is not wrapped by an outer message.
  dir.write("file", "x");
  const Status blocked = write_example_template(dir / "file" / "sub" / "t.xlsx");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().chain().size(), 1u);
}

// ---- Workbooks from other programs

TEST(TemplateLoaders, ReadFixturesFromOtherWriters) {
  // Five workbooks from different writers carry the same four rows and must load to identical
  // results, apart from the one cell where the LibreOffice fixture stores TRUE as 1.
  for (const char* file :
       {"exceljs_book.xlsx", "exceljs_stream.xlsx", "sheetjs_sst.xlsx", "sheetjs_plain.xlsx", "libreoffice.xlsx"}) {
    SCOPED_TRACE(file);
    const bool libreoffice = std::string(file) == "libreoffice.xlsx";  // writes TRUE as the number 1
    auto rows = load_template_rows(fixture(file), false);
    ASSERT_TRUE(rows.ok()) << rows.error().full();
    EXPECT_EQ(*rows, (std::vector<TemplateRow>{
                         {"9001234567", "Здравствуйте, Анна!", 5},
                         {"9007654321", "Привет, Олег из Москва", 0},
                         {"9001112233", "Ирина!", libreoffice ? 1u : 0u},
                         {"9001234567", "6", 0},
                     }));
    auto waits = load_wait_reply_template(fixture(file), true);
    ASSERT_TRUE(waits.ok()) << waits.error().full();
    // The reply wait is read in minutes: 5 becomes 300 seconds, and TRUE stored as 1 becomes 60.
    // An error cell such as #DIV/0! loads as its own text.
    EXPECT_EQ(*waits, (std::vector<WaitReplyRow>{
                          {"79001234567", "Здравствуйте, Анна!", "Анна", 300},
                          {"79007654321", "Привет, Олег из Москва", "Олег", 0},
                          {"89001112233", "Ирина!", "Ирина", libreoffice ? 60u : 0u},
                          {"9001234567", "6", "#DIV/0!", 90},
                      }));
  }
}

// ---- Layout rules

TEST(TemplateLoaders, LayoutFollowsTheUsedRange) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::vector<Cell>> rows;
    std::vector<TemplateRow> expected;
  };
  // This eleven-digit number with a leading 7 comes back as the last ten digits.
  const std::string phone = "79001234567";
  // In the column-B case, {{4}} yields "Анна" from column E, the fourth cell counted from the
  // phone column. Placeholders are therefore counted relative to where the phone sits.
  const Case cases[] = {
      {"empty first sheet", {}, {}},
      {"numbers in column B while A is empty: B is the phone column",
       {{{}, phone, std::string("Привет, {{4}}"), 7.0, std::string("Анна")}},
       {{"9001234567", "Привет, Анна", 7}}},
      {"a header is only a row without a number; a first row with a number is a recipient",
       {{phone, std::string("первый"), 1.0},
        {std::string("Телефон"), std::string("Сообщение")},
        {9001234567.0, std::string("второй"), 2.0}},
       {{"9001234567", "первый", 1}, {"9001234567", "второй", 2}}},
      {"repeats are kept in sheet order, unsorted",
       {{std::string("9007654321"), std::string("a")},
        {std::string("9001234567"), std::string("b")},
        {std::string("9007654321"), std::string("c")}},
       {{"9007654321", "a", 0}, {"9001234567", "b", 0}, {"9007654321", "c", 0}}},
      {"rows without a phone drop out silently",
       {{std::string("нет номера"), std::string("x")},
        {{}, std::string("пустой A")},
        {std::string("1111111111"), std::string("одинаковые цифры")},
        {std::string("+7 900 123-45-67"), std::string("ok")}},
       {{"9001234567", "ok", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites the same t.xlsx, so the cases run in sequence and never share a workbook.
    auto rows = load_template_rows(write_book(dir, "t.xlsx", c.rows), false);
    ASSERT_TRUE(rows.ok()) << rows.error().full();
    EXPECT_EQ(*rows, c.expected);
  }
}

std::string times(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(TemplateLoaders, AMessageThatGrowsPastTheBoundIsARowErrorAndTheOthersLoad) {
  test::TempDir dir;
  // 2,000 placeholders of one column: a cell of 2,098 bytes fills just past the bound, one of
  // 2,097 just within it.
  const std::string many = times("{{4}}", 2000);
  // over has bound/2000+1 characters, so 2,000 copies of it exceed the bound. within has
  // bound/2000 characters, so 2,000 copies stay at or below it.
  const std::string over(kMaxFilledMessageBytes / 2000 + 1, 'x');
  const std::string within(kMaxFilledMessageBytes / 2000, 'x');
  const std::string phone = "79001234567";
  const std::vector<std::vector<Cell>> rows = {
      {std::string("Телефон"), std::string("Сообщение")},
      {phone, std::string("обычное, {{4}}"), 1.0, std::string("Анна")},
      {phone, many, 2.0, over},
      // Names that hold cities, each city long: a multiplication no cell shows.
      {phone, times("_name_", 1000), 3.0, times("_city_", 100), times("y", 50)},
      {phone, many, 4.0, within},
  };
  const auto path = write_book(dir, "t.xlsx", rows);
  std::vector<SkippedTemplateRow> skipped;
  // Rows that grow too long are reported through the optional skipped list and do not fail the
  // load. The header row is dropped without a report.
  auto loaded = load_template_rows(path, false, &skipped);
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  // The rows that load are sheet row 2 and sheet row 5. Row 3 overflows directly, and row 4
  // expands 1,000 names of 100 cities of 50 bytes each, which is 5,000,000 bytes and more than the
  // bound.
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[0].message, "обычное, Анна");
  EXPECT_EQ((*loaded)[1].message.size(), 2000 * within.size());
  EXPECT_EQ((*loaded)[1].pause_secs, 4u);
  ASSERT_EQ(skipped.size(), 2u);
  // Skipped rows are numbered as sheet rows counted from 1, header included.
  EXPECT_EQ(skipped[0].row, 3u);
  EXPECT_EQ(skipped[1].row, 4u);
  EXPECT_EQ(skipped[0].text, "Строка 3 шаблона пропущена: после подстановки сообщение длиннее 4 МиБ");

  // The wait-for-reply workbook: the greeting (B) and the follow-up (D) alike.
  const auto wait =
      write_book(dir, "w.xlsx",
                 {
                     {phone, times("{{5}}", 2000), 1.0, std::string("ответ"), over},
                     {phone, std::string("привет"), 1.0, times("{{5}}", 2000), over},
                     {phone, std::string("привет"), 1.0, std::string("ответ {{5}}"), std::string("Казань")},
                 });
  skipped.clear();
  // This workbook has no header, so rows 1 and 2 are skipped for an overlong greeting and an
  // overlong follow-up, and only row 3 loads.
  auto waits = load_wait_reply_template(wait, false, &skipped);
  ASSERT_TRUE(waits.ok()) << waits.error().full();
  ASSERT_EQ(waits->size(), 1u);
  EXPECT_EQ((*waits)[0].message, "ответ Казань");
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].row, 1u);
  EXPECT_EQ(skipped[1].row, 2u);
}

TEST(TemplateLoaders, ErrorsNameTheFileTheSheetOrTheRange) {
  test::TempDir dir;
  const auto missing = dir / "нет.xlsx";
  // A text file with an xlsx name is not a zip archive and fails at the file level, just like a
  // missing path.
  const auto not_zip = dir.write("шаблон.xlsx", "Телефон\n79001234567\n");
  const auto no_sheets = test::workbook_without_sheets();
  const auto empty_book = dir.write("без листов.xlsx", test::make_zip(no_sheets));
  // The row XML is left unclosed, so the failure is reported for the range, not for the file.
  const auto broken = dir.write("сломан.xlsx", test::make_zip(test::minimal_workbook("<row><c><v>1</row>")));
  const auto too_long =
      dir.write("длинный.xlsx", test::make_zip(test::minimal_workbook("<row><c r=\"B1048577\"><v>1</v></c></row>")));
  struct Case {
    std::filesystem::path path;
    std::string display;
    size_t chain;
  };
  // The display text names the file for missing and non-zip input, the sheet for a workbook with
  // no sheets, and the range for broken rows. The chain length shows whether a cause is attached.
  const Case cases[] = {
      {missing, "шаблон " + missing.string(), 2},
      {not_zip, "шаблон " + not_zip.string(), 2},
      {empty_book, "лист", 1},
      {broken, "диапазон", 2},
      {too_long,
       "диапазон: на листе больше 1 048 576 строк, а столько не помещается на лист Excel — разделите список на "
       "несколько файлов",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both loaders must give the same error for the same bad file.
    for (int kind = 0; kind < 2; ++kind) {
      const Error e =
          kind == 0 ? load_template_rows(c.path, false).error() : load_wait_reply_template(c.path, false).error();
      EXPECT_EQ(e.display(), c.display);
      EXPECT_EQ(e.chain().size(), c.chain) << e.full();
    }
  }
}

// ---- Cell rules

TEST(TemplateCells, PauseAndReplyWait) {
  struct Pause {
    const char* text;
    uint64_t secs;
  };
  // A pause counts only as a plain non-negative integer with an optional "+". Decimals, signs
  // other than "+", inner spaces, words and values past the 64-bit maximum all give 0, with no
  // clamping.
  const Pause pauses[] = {
      {"15", 15},
      {"+15", 15},
      {"15.0", 0},
      {"-5", 0},
      {"", 0},
      {"+", 0},
      {"1 5", 0},
      {"пять", 0},
      {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"18446744073709551616", 0},
  };
  for (const auto& p : pauses) EXPECT_EQ(parse_pause_secs(p.text), p.secs) << p.text;

  const uint64_t max = std::numeric_limits<uint64_t>::max();
  // Reply waits are minutes with a comma or dot decimal and optional exponent, converted to
  // seconds and rounded to nearest: "0,01" is 0.6 s and becomes 1, while "0,0083" is 0.498 s and
  // becomes 0. Huge values saturate: "4e17" minutes is 2.4e19 s, above the maximum, while "3e17"
  // gives 1.8e19 exactly.
  const Pause waits[] = {
      {"1,5", 90},
      {"10", 600},
      {"0,01", 1},
      {"-3", 0},
      {"", 0},
      {"слово", 0},
      {"1,000.5", 0},
      {"0.5", 30},
      {"+2", 120},
      {".5", 30},
      {"5.", 300},
      {"1e1", 600},
      {"2E-1", 12},
      {"0,0083", 0},
      {"0.00833334", 1},
      {"-0", 0},
      {"1e", 0},
      {"e5", 0},
      {".", 0},
      {"inf", 0},
      {"nan", 0},
      {"1e300", max},
      {"1e400", max},
      {"1e-400", 0},
      {"0.0000001e-320", 0},
      {"1 5", 0},
      {"4e17", max},
      {"3e17", 18000000000000000000u},
  };
  for (const auto& w : waits) EXPECT_EQ(parse_reply_wait_secs(w.text), w.secs) << w.text;
}

TEST(TemplateCells, CellStringTrimsAndStopsAtTheRowEnd) {
  const RowCells row = {CellValue::make_text("  текст\t"), CellValue::make_number(79001234567.0),
                        CellValue::make_number(1.5),       CellValue::make_boolean(true),
                        CellValue::make_error("#REF!"),    CellValue{}};
  // Text is trimmed, a whole number prints without an exponent, a boolean prints as "true", an
  // error keeps its code, and an index past the row's end gives "" just as an empty cell does.
  const std::vector<std::string> expected = {"текст", "79001234567", "1.5", "true", "#REF!", "", ""};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cell_string(row, i), expected[i]) << i;
}

TEST(TemplateCells, ColumnPlaceholders) {
  const RowCells five = row_of({"79001234567", "msg", "5", "Анна", "Казани"});
  struct Case {
    const char* text;
    RowCells row;
    const char* out;
  };
  // {{n}} counts columns from 1, and {{0}} also gives column A. A column past the row's end gives
  // "". The first placeholder that is not a usable number (a name, "-1", empty, or too large for
  // 64 bits) stops substitution for the rest of the text. _name_ and _city_ take columns D and E,
  // and a _city_ inside the name is filled too.
  const Case cases[] = {
      {"Привет, {{4}} из {{5}}", five, "Привет, Анна из Казани"},
      {"{{name}} {{4}}", five, "{{name}} {{4}}"},  // the first is not a number: substitution stops
      {"{{4}} {{x}} {{4}}", five, "Анна {{x}} {{4}}"},
      {"{{ 2 }}|{{+3}}|{{-1}}", five, "msg|5|{{-1}}"},
      {"{{0}}={{1}}", five, "79001234567=79001234567"},
      {"[{{9}}]", row_of({"a", "b", "c", "d"}), "[]"},
      {"{{4}}", row_of({"a", "b", "c", "{{4}}"}), "{{4}}"},  // inserted text is not expanded again
      {"{{4}}{{1}}", row_of({"a", "b", "c", "{{"}), "{{a"},
      {"{{4}", five, "{{4}"},
      {"{{}} {{4}}", five, "{{}} {{4}}"},
      {"{{99999999999999999999}} {{4}}", five, "{{99999999999999999999}} {{4}}"},
      {"{{18446744073709551615}}", five, ""},
      {"_name_ из _city_", row_of({"a", "b", "c", "Анна", "Казань"}), "Анна из Казань"},
      {"_name_!", row_of({"a", "b", "c", "живёт в _city_", "Казани"}), "живёт в Казани!"},
      {"_name_ _city_", row_of({"a"}), " "},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_placeholders(c.text, c.row), c.out) << c.text;
}

TEST(TemplateCells, NamedPlaceholders) {
  // Keys are matched without regard to case or surrounding spaces. The email passed in answers
  // {{email}}, and a key with no value gives an empty string.
  const RecipientFields values = {{"имя", "Олег"}, {"город", "Тверь"}, {"col3", "x"}};
  struct Case {
    const char* text;
    const char* out;
  };
  const Case cases[] = {
      {"Здравствуйте, {{Имя}}! {{нет}}", "Здравствуйте, Олег! "},
      {"{{ EMAIL }} / {{email}}", "oleg@example.ru / oleg@example.ru"},
      {"{{ ГОРОД }}, {{col3}}", "Тверь, x"},
      {"{{email", "{{email"},
      {"{{{email}}", ""},  // the key is "{email"
      {"a {{}} b", "a  b"},
      {"{{имя}}}}", "Олег}}"},
      {"без меток", "без меток"},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_named_placeholders(c.text, "oleg@example.ru", values), c.out) << c.text;
  // Keys of other callers need not be lower case already.
  EXPECT_EQ(apply_named_placeholders("{{имя}}", "a@b.cd", {{" Имя ", "Анна"}}), "Анна");
  // Values that look like placeholders are not expanded again.
  EXPECT_EQ(apply_named_placeholders("{{имя}}", "a@b.cd", {{"имя", "{{email}}"}}), "{{email}}");
}

// In HTML a list's values are text: markup in a cell shows as written and never runs.
TEST(TemplateCells, NamedPlaceholdersInHtmlGoInAsText) {
  // Values are escaped before insertion, while the template's own markup stays as written.
  const RecipientFields values = {{"имя", "<script>alert(1)</script>"}, {"фирма", "\"Рога & Ко\""}};
  struct Case {
    const char* text;
    const char* out;
  };
  const Case cases[] = {
      {"<p>{{имя}}</p>", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"},
      {"<a title=\"{{фирма}}\">{{email}}</a>", "<a title=\"&quot;Рога &amp; Ко&quot;\">a&amp;b@c.de</a>"},
      {"<b>как есть</b> {{нет}}", "<b>как есть</b> "},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_named_placeholders_html(c.text, "a&b@c.de", values), c.out) << c.text;
  // The single quote is left unescaped. Attribute values in templates therefore need double quotes
  // to stay safe from values that contain quotes.
  EXPECT_EQ(escape_html("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
}

}  // namespace
}  // namespace ostrel::core
