/*
 * Writes and reads back the tab-separated progress lines of a run. progress_line maps each step to
 * its word through kWords, and append_progress adds one line per step. read_run_progress replays
 * the lines to rebuild the counts, the written-to list and one outcome per recipient. It keeps a
 * count of open begun lines per recipient, so a begun line with no later outcome counts as may
 * have gone. write_recipient_lines saves a list such as written_to, one recipient a line.
 */
#include "core/run_progress.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <system_error>

#include "core/byte_size_text.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/text_lines.h"

namespace ostrel::core {
namespace {

struct StepWord {
  ProgressStep step;
  std::string_view word;
};

// The same table serves writing and reading, so a word changed here leaves earlier files' lines
// unrecognized; the reader skips them.
constexpr std::array<StepWord, 6> kWords{{
    {ProgressStep::Begun, "начато"},
    {ProgressStep::Delivered, "отправлено"},
    {ProgressStep::Checked, "проверено"},
    {ProgressStep::Refused, "отказ"},
    {ProgressStep::MayHaveGone, "могло уйти"},
    {ProgressStep::Excluded, "исключён"},
}};

constexpr const char* kProgressNotKept =
    "Ход рассылки не сохранён ({}: {}). Отправка остановлена: без этой записи после сбоя не узнать, кому уже "
    "писали.";

}  // namespace

// A step missing from the table gives the recipient alone, with no tab, which the reader skips.
std::string progress_line(ProgressStep step, std::string_view recipient) {
  for (const StepWord& w : kWords)
    if (w.step == step) return fmt::format("{}\t{}", w.word, recipient);
  return std::string(recipient);
}

Status append_progress(const std::filesystem::path& file, ProgressStep step, std::string_view recipient) {
  if (file.empty()) return {};
  if (auto written = append_line(file, progress_line(step, recipient)); !written.ok())
    return make_error(fmt::format(kProgressNotKept, path_display(file), written.error().display()));
  return {};
}

Result<RunProgress> read_run_progress(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return RunProgress{};
  // The size is checked before reading; if file_size fails, the check is skipped and
  // read_file_bytes reports the error.
  if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxProgressBytes)
    return make_error(fmt::format("больше {} — это не файл программы", byte_size_text(kMaxProgressBytes)));
  OSTREL_TRY(std::string bytes, read_file_bytes(file));
  // What follows the last line feed was being written at the cut.
  bytes.resize(bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1);

  RunProgress progress;
  // A count rather than a flag, since a recipient begun twice needs two outcome lines before it is
  // closed.
  std::map<std::string, uint64_t, std::less<>> open;  // begun, no outcome yet
  std::set<std::string, std::less<>> listed;
  // listed keeps each recipient once, at its first written or may-have-gone line.
  const auto written = [&](std::string_view recipient) {
    if (listed.emplace(recipient).second) progress.written_to.emplace_back(recipient);
  };
  std::map<std::string, size_t, std::less<>> at;  // index into outcomes
  std::set<std::string, std::less<>> checked;
  // The last outcome wins, but the entry keeps the position of the recipient's first line; Begun
  // sets MayHaveGone until an outcome line replaces it.
  const auto outcome = [&](std::string_view recipient, RecordOutcome o) {
    const auto [it, added] = at.try_emplace(std::string(recipient), progress.outcomes.size());
    if (added)
      progress.outcomes.push_back({std::string(recipient), o});
    else
      progress.outcomes[it->second].outcome = o;
  };
  // An outcome line with no open begun line leaves open unchanged.
  const auto close = [&](std::string_view recipient) {
    if (auto it = open.find(recipient); it != open.end() && --it->second == 0) open.erase(it);
  };
  LineReader lines(bytes);
  for (std::string_view line; lines.next(line);) {
    const size_t tab = line.find('\t');
    // Lines without a tab, with an empty recipient or with an unknown word are skipped.
    if (tab == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, tab);
    const std::string_view recipient = line.substr(tab + 1);
    if (recipient.empty()) continue;
    const StepWord* step = nullptr;
    for (const StepWord& w : kWords)
      if (w.word == word) step = &w;
    if (!step) continue;
    switch (step->step) {
      case ProgressStep::Begun:
        ++open[std::string(recipient)];
        // In flight until its outcome line: it may have gone.
        outcome(recipient, RecordOutcome::MayHaveGone);
        break;
      case ProgressStep::Delivered:
        close(recipient);
        ++progress.delivered;
        written(recipient);
        outcome(recipient, RecordOutcome::Delivered);
        break;
      // Counted as delivered but not added to written_to; its outcome stays as Begun set it until
      // the erase below removes it.
      case ProgressStep::Checked:
        close(recipient);
        ++progress.delivered;
        checked.emplace(recipient);
        break;
      case ProgressStep::Refused:
        close(recipient);
        ++progress.refused;
        outcome(recipient, RecordOutcome::Failed);
        break;
      case ProgressStep::MayHaveGone:
        close(recipient);
        ++progress.may_have_gone;
        written(recipient);
        outcome(recipient, RecordOutcome::MayHaveGone);
        break;
      // Excluded does not close a begun line for the recipient.
      case ProgressStep::Excluded:
        ++progress.excluded;
        outcome(recipient, RecordOutcome::Excluded);
        break;
    }
  }
  // Begun and never ended: in flight when the run was cut off.
  for (const auto& [recipient, count] : open) {
    progress.may_have_gone += count;
    written(recipient);
    checked.erase(recipient);
  }
  // Only recipients whose check closed every begun line are dropped from outcomes.
  std::erase_if(progress.outcomes, [&](const RunProgress::Outcome& o) { return checked.contains(o.recipient); });
  return progress;
}

// An empty list writes an empty file.
Status write_recipient_lines(const std::filesystem::path& file, const std::vector<std::string>& recipients) {
  std::string text;
  for (const std::string& r : recipients) text += r + "\n";
  return write_file_atomic(file, text);
}

}  // namespace ostrel::core
