// Small workbooks for tests, written with the product's own xlsx writer.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace ostrel::test {

// A workbook cell: text, a number, or nothing.
using BookCell = std::variant<std::monostate, std::string, double>;

// Writes the rows into the first worksheet from A1 and returns the path; a failure fails the test.
std::filesystem::path write_book(const std::filesystem::path& path, const std::vector<std::vector<BookCell>>& rows);

}  // namespace ostrel::test
