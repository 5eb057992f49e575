// Files of the product in folders with Cyrillic names and spaces: every path must reach the
// system through its wide-character API (the ANSI code page cannot spell them).
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs_path.h"
#include "core/platform/secret_protector.h"
#include "core/report.h"
#include "core/xlsx_reader.h"
#include "core/xlsx_writer.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

// Writes a workbook into nested folders whose names hold Cyrillic letters, spaces and guillemets,
// then reads it back from the same path. The header is row 0, so the written name is found at
// rows[1][1].
TEST(WindowsCyrillicFolders, WorkbookWrittenAndReadBack) {
  test::TempDir dir;
  const auto folder = dir / "Рабочие книги" / "Клиенты «Май»";
  std::filesystem::create_directories(folder);
  const auto path = folder / "список номеров.xlsx";
  {
    auto book = XlsxTableWriter::create(path);
    ASSERT_TRUE(book.ok()) << book.error().full();
    ASSERT_TRUE(book->write_header({"Телефон", "Имя"}).ok());
    ASSERT_TRUE(book->write_text(1, 0, "79001234567").ok());
    ASSERT_TRUE(book->write_text(1, 1, "Ёлкина").ok());
    ASSERT_TRUE(book->save().ok());
  }
  auto ours = XlsxWorkbook::open(path);
  ASSERT_TRUE(ours.ok()) << ours.error().full();
  auto cells = ours->read_sheet(*ours->first_worksheet());
  ASSERT_TRUE(cells.ok());
  const auto rows = cells->range_rows();
  ASSERT_EQ(rows.size(), 2u);
  // Cyrillic text read back must compare equal as a text cell, not merely as matching bytes.
  EXPECT_EQ(rows[1][1], CellValue::make_text("Ёлкина"));
}

// Writes the report workbook and the reject list into a folder named by date. It then checks that
// the workbook opens and that the list holds only the number whose record ends in false.
TEST(WindowsCyrillicFolders, ReportAndRejectList) {
  test::TempDir dir;
  const auto reports = dir / "Отчёты" / "15.05";
  std::filesystem::create_directories(reports);
  const std::vector<DeliveryRecord> records = {{"79001234567", "", "10:00:00", true},
                                               {"79007654321", "нет в мессенджере", "10:01:00", false}};
  ASSERT_TRUE(write_report_xlsx(reports / "Успешно_15.05.xlsx", records, std::chrono::system_clock::now()).ok());
  ASSERT_TRUE(write_reject_list(reports / "Отклонено_15.05.txt", records).ok());
  auto book = XlsxWorkbook::open(reports / "Успешно_15.05.xlsx");
  ASSERT_TRUE(book.ok()) << book.error().full();
  EXPECT_EQ(test::read_all(reports / "Отклонено_15.05.txt"), "79007654321\n");
}

TEST(WindowsCyrillicFolders, ConfigSavedAndLoadedWithItsProtectedPassword) {
  test::TempDir dir;
  const auto folder = dir / "Настройки Велисто";
  std::filesystem::create_directories(folder);
  AppConfig config;
  config.smtp_host = "smtp.example.ru";
  config.smtp_username = "отправитель@example.ru";
  config.smtp_password = "пароль с пробелом";
  ASSERT_TRUE(config.save_to_file(folder / "config.toml").ok());
  // The saved file must not hold the password in plain text, yet loading must give it back whole,
  // spaces and Cyrillic included.
  EXPECT_EQ(test::read_all(folder / "config.toml").find("пароль"), std::string::npos);
  auto loaded = AppConfig::load_from_file(folder / "config.toml");
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  EXPECT_EQ(loaded->smtp_username, config.smtp_username);
  EXPECT_EQ(loaded->smtp_password, config.smtp_password);
}

}  // namespace
}  // namespace ostrel::core
