/*
 * Locates and writes the two example workbooks in the data folder's Templates folder, and opens
 * one with the shell. Opening always writes first, so the file opened is a fresh copy. A failure
 * in either step is wrapped in the user-facing pattern for that step.
 */
#include "app_files/example_workbooks.h"

#include <fmt/format.h>

#include "app_files/app_file_texts.h"
#include "core/fs_path.h"
#include "core/template.h"

namespace ostrel::gui::app_files {
namespace {

// The display text is read before e is moved into context, and then fills the pattern's single
// placeholder.
core::Error with_text(core::Error e, const char* pattern) {
  const std::string cause = e.display();
  return std::move(e).context(fmt::format(fmt::runtime(pattern), cause));
}

}  // namespace

std::filesystem::path example_workbook_path(const std::filesystem::path& data_dir, ExampleWorkbook kind) {
  // Any kind other than Broadcast gets the wait workbook's name, and likewise at the write below.
  return data_dir / "Templates" /
         core::path_from_utf8(kind == ExampleWorkbook::Broadcast ? "пример_шаблон.xlsx" : "пример_ожидание.xlsx");
}

core::Result<std::filesystem::path> write_example_workbook(const std::filesystem::path& data_dir,
                                                           ExampleWorkbook kind) {
  const auto path = example_workbook_path(data_dir, kind);
  auto written =
      kind == ExampleWorkbook::Broadcast ? core::write_example_template(path) : core::write_example_wait_template(path);
  if (!written) return with_text(std::move(written).error(), kExampleCreateFailed);
  return path;
}

core::Status open_example_workbook(const std::filesystem::path& data_dir, ExampleWorkbook kind, os::Shell& shell) {
  OSTREL_TRY(const auto path, write_example_workbook(data_dir, kind));
  auto opened = shell.open(core::path_to_utf8(path));
  if (!opened) return with_text(std::move(opened).error(), kExampleOpenFailed);
  return core::ok_status();
}

}  // namespace ostrel::gui::app_files
