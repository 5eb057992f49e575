/*
 * Writes delivery and Avito reports as xlsx workbooks and reject lists as text files, then reads
 * them back to check their exact content. Workbooks are read through test::inspect_xlsx, which
 * needs openpyxl, and one workbook is also reopened with the project's own XlsxWorkbook. The tests
 * cover bold headers over text-only cells, and times filled in from the writing moment. They also
 * cover which records reach a reject list and in what bytes, empty inputs, and failed saves that
 * create nothing. A successful save replaces an existing report whole.
 */
#include "core/report.h"

#include <gtest/gtest.h>

#include "core/avito_report.h"
#include "core/xlsx_reader.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"
#include "support/processes/linux_only.h"

namespace ostrel::core {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The moment the reports are written at; a record without a time gets its local time.
const SystemTime kWrittenAt = std::chrono::sys_days{std::chrono::year{2024} / 3 / 15} + 7h + 41min + 26s;
// Made with the same format_local_time call the expected cells rely on, so the test holds in any
// time zone.
const std::string kWrittenTime = format_local_time(kWrittenAt, "%H:%M:%S");

// Counts every entry in dir, files and folders alike, without going into subfolders. It proves no
// temporary file stays beside a saved report.
size_t files_in(const std::filesystem::path& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

// Cell values of a sheet as openpyxl reads them; every data cell must be a text cell.
std::vector<std::vector<json>> values_of(const json& sheet) {
  std::vector<std::vector<json>> out;
  for (const auto& row : sheet["rows"]) {
    std::vector<json> values;
    // Only each cell's "v" is kept, so an empty cell compares as null. Bold and cell type are
    // checked in expect_header_then_text instead.
    for (const auto& c : row) values.push_back(c["v"]);
    out.push_back(values);
  }
  return out;
}

// Requires a non-empty sheet whose first row has exactly the given number of cells, all bold.
// Every later cell must be non-bold, every non-null one a string cell ("s"), and no column widths
// may be set.
void expect_header_then_text(const json& sheet, size_t columns) {
  ASSERT_FALSE(sheet["rows"].empty());
  const auto& header = sheet["rows"][0];
  ASSERT_EQ(header.size(), columns);
  for (const auto& c : header) EXPECT_TRUE(c["bold"].get<bool>()) << c;
  for (size_t r = 1; r < sheet["rows"].size(); ++r) {
    for (const auto& c : sheet["rows"][r]) {
      EXPECT_FALSE(c["bold"].get<bool>()) << c;
      // Empty cells read as null and have no type to check.
      if (!c["v"].is_null()) {
        EXPECT_EQ(c["t"], "s") << c;
      }
    }
  }
  EXPECT_TRUE(sheet["widths"].empty());
}

TEST(Report, WorkbookReadsBackInAnIndependentReader) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  std::string long_comment;
  // 40000 two-byte UTF-8 characters, more than the 32767 characters a cell can hold.
  for (int i = 0; i < 40000; ++i) long_comment += "ж";
  const std::vector<DeliveryRecord> records = {
      {"9001234567", "", "10:15:00", true},
      {"9001234567", "Исключён (файл отказных)", "", false},
      {"@ivan_petrov", "=HYPERLINK(\"x\")", "10:16:30", false},
      {"ivan@example.ru", long_comment, "10:17:00", true},
  };
  const auto path = dir / "Отчёт_2024-03-15.xlsx";
  ASSERT_TRUE(write_report_xlsx(path, records, kWrittenAt).ok());
  EXPECT_EQ(files_in(dir.path()), 1u);  // no temporary file left beside it

  const json book = test::inspect_xlsx(path);
  ASSERT_EQ(book["sheets"].size(), 1u);
  const json& sheet = book["sheets"][0];
  EXPECT_EQ(sheet["title"], "Sheet1");
  expect_header_then_text(sheet, 4);
  const auto rows = values_of(sheet);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<json>{"Номер", "Отправлено", "Время", "Комментарий"}));
  // An empty comment reads back as a null cell, not an empty string, and a sent record shows "да".
  EXPECT_EQ(rows[1], (std::vector<json>{"9001234567", "да", "10:15:00", nullptr}));
  EXPECT_EQ(rows[2][0], "9001234567");
  EXPECT_EQ(rows[2][1], "нет");
  // This record had no time, so it shows the writing moment's local time.
  EXPECT_EQ(rows[2][2], kWrittenTime);
  EXPECT_EQ(rows[2][3], "Исключён (файл отказных)");
  EXPECT_EQ(rows[3][3], "=HYPERLINK(\"x\")");  // text, not a formula
  // Over-long text is cut to what a cell can hold instead of losing the report.
  EXPECT_EQ(rows[4][3].get<std::string>().size(), 32767u * 2);

  // Our own reader sees the same.
  auto ours = XlsxWorkbook::open(path);
  ASSERT_TRUE(ours.ok()) << ours.error().full();
  auto cells = ours->read_sheet(*ours->first_worksheet());
  ASSERT_TRUE(cells.ok());
  const auto range_rows = cells->range_rows();
  ASSERT_EQ(range_rows.size(), 5u);
  // The project's reader must agree with openpyxl: the formula-like text arrives as a text
  // CellValue.
  EXPECT_EQ(range_rows[3][3], CellValue::make_text("=HYPERLINK(\"x\")"));
}

TEST(Report, EmptyListsGiveHeaderOnlyAndEmptyRejectFiles) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  // Empty lists still give a workbook holding only its header row. The Avito reject list is given
  // one sent record, and that record is left out, so the file is still empty.
  ASSERT_TRUE(write_report_xlsx(dir / "r.xlsx", {}, kWrittenAt).ok());
  ASSERT_TRUE(write_avito_report_xlsx(dir / "a.xlsx", {}, kWrittenAt).ok());
  ASSERT_TRUE(write_reject_list(dir / "r.txt", {}).ok());
  ASSERT_TRUE(write_avito_reject_list(dir / "a.txt", {{"https://l/1", "", "Отправлено", "", true}}).ok());
  EXPECT_EQ(values_of(test::inspect_xlsx(dir / "r.xlsx")["sheets"][0]),
            (std::vector<std::vector<json>>{{"Номер", "Отправлено", "Время", "Комментарий"}}));
  EXPECT_EQ(values_of(test::inspect_xlsx(dir / "a.xlsx")["sheets"][0]),
            (std::vector<std::vector<json>>{{"Продавец", "Объявление", "Отправлено", "Время", "Комментарий"}}));
  // Both text files must exist and have size 0.
  for (const char* name : {"r.txt", "a.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(std::filesystem::file_size(dir / name), 0u) << name;
  }
}

TEST(Report, AvitoWorkbookPutsTheSellerFirst) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  const std::vector<AvitoRecord> records = {
      {"https://avito.example/item/1", "https://avito.example/user/a", "Отправлено", "09:00:01", true},
      {"https://avito.example/item/2", "", "Ошибка:\tнет кнопки", "", false},
  };
  const auto path = dir / "avito.xlsx";
  ASSERT_TRUE(write_avito_report_xlsx(path, records, kWrittenAt).ok());
  const json sheet = test::inspect_xlsx(path)["sheets"][0];
  expect_header_then_text(sheet, 5);
  const auto rows = values_of(sheet);
  ASSERT_EQ(rows.size(), 3u);
  // The seller column comes before the listing, the reverse of the record's own field order,
  // followed by sent flag, time and comment.
  EXPECT_EQ(rows[1], (std::vector<json>{"https://avito.example/user/a", "https://avito.example/item/1", "да",
                                        "09:00:01", "Отправлено"}));
  EXPECT_EQ(rows[2][0], nullptr);  // no seller: an empty first cell
  EXPECT_EQ(rows[2][1], "https://avito.example/item/2");
  EXPECT_EQ(rows[2][2], "нет");
  // The record had no time, so the writing moment's local time fills in.
  EXPECT_EQ(rows[2][3], kWrittenTime);
}

TEST(Report, RejectListsAreExactBytes) {
  test::TempDir dir;
  const std::vector<DeliveryRecord> delivery = {
      {"9001234567", "", "", true},
      {"9007654321", "Не удалось открыть чат", "", false},
      {"9007654321", "Не удалось открыть чат", "", false},
      {"9000000000", "Исключён (файл отказных)", "", false},
      {"8 900 123 45 67", "Повтор в списке: тот же получатель, что 9001234567", "", false},
      {"адрес@пример.рф", "550", "", false},
  };
  // Only unsent records are listed, one recipient per line ending in "\n". The duplicate stays
  // twice and the excluded number is kept. The record whose comment names it a repeat of an
  // earlier recipient is left out.
  ASSERT_TRUE(write_reject_list(dir / "Отказы.txt", delivery).ok());
  EXPECT_EQ(test::read_all(dir / "Отказы.txt"), "9007654321\n9007654321\n9000000000\nадрес@пример.рф\n");

  const std::vector<AvitoRecord> avito = {
      {"https://l/1", "https://s/1", "Отправлено", "", true},
      {"https://l/2", "", "Пропущен — уже писали", "", false},
      {"https://l/3", "https://s/3", "строка1\nстрока2\tтаб", "", false},
  };
  // An Avito line is the listing, a tab, then the comment. The comment's own newline and tab are
  // written unchanged, with no escaping.
  ASSERT_TRUE(write_avito_reject_list(dir / "Отказы_avito.txt", avito).ok());
  EXPECT_EQ(test::read_all(dir / "Отказы_avito.txt"),
            "https://l/2\tПропущен — уже писали\nhttps://l/3\tстрока1\nстрока2\tтаб\n");

  // Longer than the write buffer: every line arrives, in order.
  std::vector<DeliveryRecord> many;
  std::string expected;
  // Each line is 11 bytes, "900" plus seven digits plus a newline, 33000 bytes in all, and they
  // are compared byte for byte in order.
  for (int i = 0; i < 3000; ++i) {
    many.push_back({"900" + std::to_string(1000000 + i), "", "", false});
    expected += many.back().phone + "\n";
  }
  ASSERT_TRUE(write_reject_list(dir / "many.txt", many).ok());
  EXPECT_EQ(test::read_all(dir / "many.txt"), expected);
}

TEST(Report, FailuresCarryTheWritersOwnErrorAndWriteNothing) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  const std::vector<DeliveryRecord> records = {{"9001234567", "", "", false}};
  const std::vector<AvitoRecord> avito = {{"https://l/1", "", "x", "", false}};
  // This folder does not exist, so every writer fails to open its file.
  const auto missing = dir / "нет папки";
  for (const Status& s :
       {write_report_xlsx(missing / "r.xlsx", records, kWrittenAt), write_reject_list(missing / "r.txt", records),
        write_avito_report_xlsx(missing / "a.xlsx", avito, kWrittenAt),
        write_avito_reject_list(missing / "a.txt", avito)}) {
    // Each writer returns its own error: a non-empty message and a chain of exactly one entry.
    ASSERT_FALSE(s.ok());
    EXPECT_FALSE(s.error().display().empty());
    EXPECT_EQ(s.error().chain().size(), 1u);  // no context text of their own
  }
  // A failed write must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A folder standing where the report should go: the save fails, the folder stays as it
  // was, and no temporary file is left behind.
  std::filesystem::create_directory(dir / "busy.xlsx");
  dir.write("busy.xlsx/inside.txt", "keep");
  EXPECT_FALSE(write_report_xlsx(dir / "busy.xlsx", records, kWrittenAt).ok());
  EXPECT_EQ(test::read_all(dir / "busy.xlsx/inside.txt"), "keep");
  EXPECT_EQ(files_in(dir.path()), 1u);

  // An existing report is replaced whole.
  ASSERT_TRUE(write_report_xlsx(dir / "r.xlsx", std::vector<DeliveryRecord>(50, records[0]), kWrittenAt).ok());
  ASSERT_TRUE(write_report_xlsx(dir / "r.xlsx", records, kWrittenAt).ok());
  // The header plus one record gives 2 rows. Any of the earlier 51 rows still there would raise
  // this count.
  EXPECT_EQ(test::inspect_xlsx(dir / "r.xlsx")["sheets"][0]["rows"].size(), 2u);
}

}  // namespace
}  // namespace ostrel::core
