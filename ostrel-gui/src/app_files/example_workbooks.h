// The two example template workbooks the mode help windows offer.
#pragma once

#include <filesystem>

#include "core/result.h"
#include "os/shell.h"

namespace ostrel::gui::app_files {

enum class ExampleWorkbook { Broadcast, WaitForReply };

// data folder/Templates/пример_шаблон.xlsx or пример_ожидание.xlsx.
std::filesystem::path example_workbook_path(const std::filesystem::path& data_dir, ExampleWorkbook kind);

// Writes the workbook anew (an older file, edits included, is replaced); the error's display
// text is kExampleCreateFailed with the cause.
core::Result<std::filesystem::path> write_example_workbook(const std::filesystem::path& data_dir, ExampleWorkbook kind);

// Writes the workbook and opens it with the default handler; the error's display text is
// kExampleCreateFailed or kExampleOpenFailed with the cause.
core::Status open_example_workbook(const std::filesystem::path& data_dir, ExampleWorkbook kind, os::Shell& shell);

}  // namespace ostrel::gui::app_files
