// The first worksheet of a recipient-list workbook, with the list loaders' error texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/result.h"
#include "core/xlsx_reader.h"

namespace ostrel::core {

// The first worksheet of the workbook at `path`: a workbook that does not open is told under
// `book_context` (a format with the path's place), a workbook without worksheets as `no_sheet`.
Result<XlsxSheet> open_first_sheet(const std::filesystem::path& path, const char* book_context, const char* no_sheet);

// The rows of the first worksheet of a recipient-list workbook as XlsxWorkbook::stream_rows
// gives them, the sheet's cells never held. Errors: "xlsx {path}" over the reader's error,
// "лист не найден" when the workbook has no worksheet, "диапазон" over the reader's error
// when the sheet cannot be read. `shared_strings`, when given, receives the workbook's shared
// strings (RowCells::Present::shared numbers into them) once every row is read; the rest of the
// workbook is let go when this returns.
Status stream_list_sheet(const std::filesystem::path& path, const std::function<void(size_t rows)>& start,
                         const std::function<void(uint32_t offset, const RowCells& cells)>& fn,
                         TextStore* shared_strings = nullptr);

// The reader's error of a sheet that cannot be read, under "диапазон"; a sheet with more rows
// than a worksheet holds says so, and what to do.
Error unreadable_sheet(Error cause);

}  // namespace ostrel::core
