// Builds .zip archives in memory for tests (hand-made workbooks, broken and hostile files).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

struct ZipEntry {
  std::string name;
  std::string data;
};

// An archive with the entries in order, deflate-compressed.
std::string make_zip(const std::vector<ZipEntry>& entries);

// An archive with the entries and then one entry of `size` zero bytes, produced in pieces
// (a "zip bomb": a few hundred kilobytes that unpack to `size`).
std::string make_zip_with_zeros(const std::vector<ZipEntry>& entries, const std::string& name, size_t size);

// An archive with the entries and then one entry of `head`, `size` copies of `filler` and
// `tail`, produced in pieces: a small file that unpacks to one huge text or attribute.
std::string make_zip_with_filler(const std::vector<ZipEntry>& entries, const std::string& name, const std::string& head,
                                 char filler, size_t size, const std::string& tail);

// The parts of a minimal workbook with one worksheet holding `sheet_data` (the inside of
// <sheetData>) and the shared strings `sst_items` (the inside of <sst>, empty: no part).
std::vector<ZipEntry> minimal_workbook(const std::string& sheet_data, const std::string& sst_items = {});
// The same parts with a workbook that lists no worksheet.
std::vector<ZipEntry> workbook_without_sheets();

}  // namespace ostrel::test
