// Sample workbooks for the workbook benchmarks: an e-mail list (e-mail, name, city, phone as a
// number, comment) and a broadcast template (phone, message with placeholders, pause, name, city).
#pragma once

#include <filesystem>
#include <string>

#include "core/xlsx_writer.h"

namespace ostrel::bench {

// Row 0 is the header and data rows run from 1 to `rows`. An empty return status comes only from
// save.
inline core::Status write_email_list_sample(const std::filesystem::path& path, uint32_t rows) {
  auto book = core::XlsxTableWriter::create(path);
  if (!book.ok()) return std::move(book).error();
  OSTREL_TRY_STATUS(book->write_header({"E-mail", "Имя", "Город", "Телефон", "Комментарий"}));
  const char* cities[] = {"Москва", "Казань", "Санкт-Петербург", "Новосибирск", "Тверь"};
  for (uint32_t r = 1; r <= rows; ++r) {
    OSTREL_TRY_STATUS(book->write_text(r, 0, "user" + std::to_string(r) + "@example.ru"));
    OSTREL_TRY_STATUS(book->write_text(r, 1, "Иван " + std::to_string(r)));
    // The city index is r % 5, so row 1 takes the second city and row 5 the first.
    OSTREL_TRY_STATUS(book->write_text(r, 2, cities[r % 5]));
    // The phone is stored as a number: row 1 gives 79000000001, which a double holds exactly
    // because it is far below 2^53.
    OSTREL_TRY_STATUS(book->write_number(r, 3, 79000000000.0 + r));
    // The year is 2000 + r % 25, so it runs from 2000 to 2024.
    OSTREL_TRY_STATUS(book->write_text(r, 4, "Клиент с " + std::to_string(2000 + r % 25) + " года"));
  }
  return book->save();
}

inline core::Status write_template_sample(const std::filesystem::path& path, uint32_t rows) {
  auto book = core::XlsxTableWriter::create(path);
  if (!book.ok()) return std::move(book).error();
  OSTREL_TRY_STATUS(book->write_header({"Телефон", "Сообщение", "Пауза, сек", "Имя", "Город"}));
  for (uint32_t r = 1; r <= rows; ++r) {
    OSTREL_TRY_STATUS(book->write_number(r, 0, 79000000000.0 + r));
    // The message text is the same in every row; only the phone, pause and name columns vary by
    // row.
    OSTREL_TRY_STATUS(book->write_text(r, 1, "Здравствуйте, {{4}}! Ждём вас в {{5}}: {скидка|подарок} _name_"));
    // The pause is r % 30, which ranges from 0 to 29 seconds.
    OSTREL_TRY_STATUS(book->write_number(r, 2, r % 30));
    OSTREL_TRY_STATUS(book->write_text(r, 3, "Анна " + std::to_string(r)));
    OSTREL_TRY_STATUS(book->write_text(r, 4, "Казани"));
  }
  return book->save();
}

}  // namespace ostrel::bench
