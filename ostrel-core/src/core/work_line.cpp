/*
 * Keeps the state of a line of work and its text file. take merges each run's outcomes into people
 * by identity, and join_people and check_line_people reconcile identities with the full-number
 * setting. rest and not_to_write derive what the next run sends and what it skips. work_line_text
 * writes the fields in a fixed order that parse_work_line reads back line by line, and
 * write_work_line and read_work_line wrap them in an atomic write and a size bound.
 */
#include "core/work_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "core/byte_size_text.h"
#include "core/file_io.h"
#include "core/recipient_identity.h"
#include "core/run_progress.h"
#include "core/text_lines.h"

namespace ostrel::core {
namespace {

constexpr std::string_view kHeader = "velisto-work-line 1";

bool reached(RecordOutcome o) { return o == RecordOutcome::Delivered || o == RecordOutcome::MayHaveGone; }

// A field may hold neither a tab nor a line end.
std::string field(std::string_view text) {
  // Tabs and line ends become spaces, so a value holding a tab cannot add a part to its record or
  // split it across lines.
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Every tab splits, empty parts included: "a\t\tb" gives three parts, and text without a tab gives
// one, so parts[0] always exists.
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return parts;
}

}  // namespace

void WorkLine::take(const std::vector<WorkLinePerson>& taken) {
  std::unordered_map<std::string, size_t> at;
  at.reserve(people.size() + taken.size());
  // Indexes the people already held by identity. The try_emplace below either adds a newcomer at
  // the next index or finds the person already held.
  for (size_t i = 0; i < people.size(); ++i) at.emplace(people[i].identity, i);
  for (const WorkLinePerson& p : taken) {
    const auto [it, added] = at.try_emplace(p.identity, people.size());
    if (added) {
      people.push_back(p);
      continue;
    }
    WorkLinePerson& known = people[it->second];
    // Merge rules, with the held outcome first: a repeat changes nothing. MayHaveGone followed by
    // Delivered becomes Delivered, but MayHaveGone followed by Failed stays MayHaveGone. Excluded
    // yields only to a reached outcome.
    if (p.outcome == RecordOutcome::Repeat) continue;
    if (reached(known.outcome)) {
      if (p.outcome == RecordOutcome::Delivered) known.outcome = p.outcome;
    } else if (known.outcome == RecordOutcome::Excluded) {
      if (reached(p.outcome)) known.outcome = p.outcome;
    } else {
      // Failed, not reached or a repeat: the latest run's word stands.
      known.outcome = p.outcome;
    }
  }
}

bool WorkLine::join_people(const std::function<std::string(std::string_view recipient)>& identity) {
  std::unordered_map<std::string, RecordOutcome> settled;
  for (const WorkLinePerson& p : people) {
    // Only settled entries (left out or reached) go into the map. For one identity the first
    // settled entry's outcome is kept, unless a later entry is Excluded, which replaces it.
    if (p.outcome != RecordOutcome::Excluded && !reached(p.outcome)) continue;
    const auto [it, added] = settled.try_emplace(identity(p.recipient), p.outcome);
    if (!added && p.outcome == RecordOutcome::Excluded) it->second = p.outcome;
  }
  bool changed = false;
  for (WorkLinePerson& p : people) {
    // Only entries that retried accepts can change here; each takes its identity's settled
    // outcome.
    if (!retried(p.outcome)) continue;
    if (const auto it = settled.find(identity(p.recipient)); it != settled.end()) {
      p.outcome = it->second;
      changed = true;
    }
  }
  return changed;
}

std::vector<std::string> WorkLine::rest() const {
  std::vector<std::string> out;
  for (const WorkLinePerson& p : people)
    if (retried(p.outcome)) out.push_back(p.recipient);
  return out;
}

uint64_t WorkLine::rest_not_reached() const { return count(RecordOutcome::NotReached); }

std::vector<std::string> WorkLine::not_to_write(bool spellings) const {
  std::vector<std::string> out;
  for (const WorkLinePerson& p : people) {
    if (!reached(p.outcome) && p.outcome != RecordOutcome::Excluded) continue;
    out.push_back(p.identity);
    if (spellings && p.recipient != p.identity) out.push_back(field(p.recipient));
  }
  return out;
}

uint64_t WorkLine::count(RecordOutcome outcome) const {
  uint64_t n = 0;
  for (const WorkLinePerson& p : people)
    if (p.outcome == outcome) ++n;
  return n;
}

std::string line_identity(const WorkLine& line, bool email, std::string_view recipient, bool full_numbers) {
  if (email) return email_identity(recipient);
  // The line's own full-number setting wins; the argument applies only while the line has none.
  return recipient_identity(recipient, line.full_numbers.value_or(full_numbers), line.user_names);
}

Status check_line_people(WorkLine& line, bool email, bool full_numbers) {
  const auto misfit = [&](bool full) -> const WorkLinePerson* {
    for (const WorkLinePerson& p : line.people)
      if (recipient_identity(p.recipient, full, line.user_names) != p.identity) return &p;
    return nullptr;
  };
  const WorkLinePerson* wrong = nullptr;
  // E-mail identities do not depend on the full-number setting, so each person is checked once and
  // the first mismatch is kept.
  if (email) {
    for (const WorkLinePerson& p : line.people)
      if (email_identity(p.recipient) != p.identity) wrong = wrong ? wrong : &p;
  } else if (line.full_numbers) {
    wrong = misfit(*line.full_numbers);
  } else if (!(wrong = misfit(full_numbers))) {
    line.full_numbers = full_numbers;
  } else if (!misfit(!full_numbers)) {
    wrong = nullptr;
    line.full_numbers = !full_numbers;
  }
  if (!wrong) return {};
  return make_error(
      fmt::format("получатель «{}» записан как «{}» — это другой получатель", wrong->recipient, wrong->identity));
}

std::filesystem::path work_line_path(const std::filesystem::path& data_dir, bool email) {
  return data_dir / (email ? "work_line_email.txt" : "work_line_broadcast.txt");
}

bool WorkLine::holds_run(std::string_view run_progress_lines) const {
  // An empty path matches nothing, so a line between runs, whose progress is empty, does not claim
  // an empty argument.
  if (run_progress_lines.empty()) return false;
  if (progress_lines == run_progress_lines) return true;
  return std::any_of(runs.begin(), runs.end(),
                     [&](const WorkLineRun& run) { return run.progress_lines == run_progress_lines; });
}

std::string work_line_text(const WorkLine& line) {
  std::string text = std::string(kHeader) + "\n";
  text += fmt::format("label\t{}\nstarted\t{}\nuser_names\t{}\nprogress\t{}\n", field(line.label), field(line.started),
                      line.user_names ? 1 : 0, field(line.progress_lines));
  // Written only when set, so a line without the setting reads back without it.
  if (line.full_numbers) text += fmt::format("full_numbers\t{}\n", *line.full_numbers ? 1 : 0);
  for (const WorkLineRun& run : line.runs)
    text += fmt::format("run\t{}\t{}\t{}\n", field(run.started), field(run.progress_lines), field(run.exclusions));
  for (const WorkLinePerson& p : line.people)
    text += fmt::format("person\t{}\t{}\t{}\n", outcome_code(p.outcome), field(p.identity), field(p.recipient));
  return text;
}

Status write_work_line(const std::filesystem::path& path, const WorkLine& line) {
  return write_file_atomic(path, work_line_text(line));
}

Result<WorkLine> read_work_line(const std::filesystem::path& path) {
  std::error_code ec;
  // The size is checked before reading, so an oversized file is not loaded. If the size cannot be
  // read, as for a missing file, read_file_bytes reports the error.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxProgressBytes)
    return make_error(fmt::format("больше {} — это не файл программы", byte_size_text(kMaxProgressBytes)));
  OSTREL_TRY(const std::string bytes, read_file_bytes(path));
  return parse_work_line(bytes);
}

Result<WorkLine> parse_work_line(std::string_view bytes) {
  if (bytes.size() > kMaxProgressBytes)
    return make_error(fmt::format("больше {} — это не файл программы", byte_size_text(kMaxProgressBytes)));
  LineReader lines(bytes);
  std::string_view first;
  // The first line must be exactly the header, so a different version number or a leading
  // byte-order mark fails here.
  if (!lines.next(first) || first != kHeader) return make_error("это не файл программы");
  WorkLine line;
  for (std::string_view text; lines.next(text);) {
    if (text.empty()) continue;
    const std::vector<std::string_view> parts = split_tabs(text);
    const auto bad = [&] { return make_error(fmt::format("строка {} не читается", lines.line_number())); };
    if (parts[0] == "person") {
      // Person and run lines need exactly four parts and a non-empty third part; an empty
      // recipient or an empty exclusion path is allowed.
      if (parts.size() != 4 || parts[2].empty()) return bad();
      const auto outcome = outcome_from_code(parts[1]);
      if (!outcome) return bad();
      line.people.push_back({std::string(parts[2]), std::string(parts[3]), *outcome});
      continue;
    }
    if (parts[0] == "run") {
      if (parts.size() != 4 || parts[2].empty()) return bad();
      line.runs.push_back({std::string(parts[1]), std::string(parts[2]), std::string(parts[3])});
      continue;
    }
    // Other keys take exactly one value. An unknown key, or a full_numbers value other than 0 or
    // 1, fails the read. user_names is true only for "1", and a repeated key keeps its last value.
    if (parts.size() != 2) return bad();
    if (parts[0] == "label")
      line.label = parts[1];
    else if (parts[0] == "started")
      line.started = parts[1];
    else if (parts[0] == "user_names")
      line.user_names = parts[1] == "1";
    else if (parts[0] == "progress")
      line.progress_lines = parts[1];
    else if (parts[0] == "full_numbers" && (parts[1] == "0" || parts[1] == "1"))
      line.full_numbers = parts[1] == "1";
    else
      return bad();
  }
  // A last line without its line feed was cut off mid-write: the rename makes that a damaged file.
  if (!bytes.empty() && bytes.back() != '\n') return make_error("файл оборван на середине строки");
  return line;
}

}  // namespace ostrel::core
