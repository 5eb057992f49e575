#include "app/exclusion_texts.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/plural_word.h"

namespace ostrel::gui::app {
namespace {

// At most so many columns or rows are named; the rest are counted.
constexpr size_t kMostNamed = 8;

std::string named(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < kMostNamed; ++i) out += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kMostNamed) out += fmt::format(" и ещё {}", names.size() - kMostNamed);
  return out;
}

}  // namespace

std::string exclusion_journal_line(std::string_view file_name, const core::Exclusions& file,
                                   const std::vector<std::string>& spared, bool user_names) {
  const auto count = static_cast<uint64_t>(spared.size());
  std::string line = fmt::format("Исключено {} {} по файлу {}", count,
                                 core::plural_word(count, "номер", "номера", "номеров"), file_name);
  // A table is read whole: the columns (and the titles above it) whose people are spared, so
  // that a column no one meant (a tax number, a colleague's phone) is seen.
  if (file.table) {
    std::vector<const core::ExclusionSource*> sources;
    for (const std::string& person : spared)
      if (const auto at = file.source_of.find(person); at != file.source_of.end()) {
        const core::ExclusionSource* source = &file.sources[at->second];
        if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
      }
    std::sort(sources.begin(), sources.end(), [](const core::ExclusionSource* a, const core::ExclusionSource* b) {
      if (a->kind != b->kind) return a->kind == core::ExclusionSource::Kind::Column;
      if (a->index != b->index) return a->index < b->index;
      return a->header < b->header;
    });
    std::vector<std::string> columns, rows;
    for (const core::ExclusionSource* s : sources) {
      if (s->kind == core::ExclusionSource::Kind::Row) {
        rows.push_back(fmt::format("{}", s->index));
      } else {
        std::string name =
            s->header.empty() ? fmt::format("«столбец {}»", s->index + 1) : fmt::format("«{}»", s->header);
        // Two tables of one file may name a column alike.
        if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(std::move(name));
      }
    }
    if (!columns.empty())
      line += fmt::format(", по {} {}", columns.size() == 1 ? "столбцу" : "столбцам", named(columns));
    if (!rows.empty())
      line += fmt::format("{} {} {}", columns.empty() ? ", по" : " и", rows.size() == 1 ? "строке" : "строкам",
                          named(rows));
  }
  // Rows the file holds but no one could be read from.
  if (file.lines_without_anyone != 0)
    line += fmt::format("; {} {} файла без {}", file.lines_without_anyone,
                        core::plural_word(file.lines_without_anyone, "строка", "строки", "строк"),
                        user_names ? "номера и имени" : "номера");
  return line;
}

}  // namespace ostrel::gui::app
