// The lines of work of messenger and e-mail runs: begun or continued at a start, folded at a run's
// end or, after a kill, at the next start, and their rest offered as the retry.
#include <fmt/format.h>

#include <system_error>
#include <utility>

#include "app/ostrel_app.h"
#include "app/retry_words.h"
#include "app/run_output_paths.h"
#include "app/run_start.h"
#include "app_files/run_marker.h"
#include "core/backup_copy.h"
#include "core/fs_path.h"
#include "core/recipient_identity.h"
#include "core/run_files.h"
#include "core/run_progress.h"

namespace ostrel::gui::app {
namespace {

constexpr const char* kLineUnreadable =
    "Файл {} не читается ({}); {}. Кому прошлые запуски уже отправили, а кому ещё нет, программа не знает: "
    "кнопки «Дослать остальным» не будет. Не запускайте тот же список целиком ещё раз.";
constexpr const char* kLineProgressUnreadable =
    "Ход прошлой рассылки {} не читается ({}): кому она успела отправить, программа не знает, поэтому "
    "кнопки «Дослать остальным» не будет. Не запускайте тот же список целиком ещё раз.";
constexpr const char* kLineNotKept =
    "Запуск отменён: не удаётся сохранить, кому рассылка уже отправила ({}). Без этого после сбоя или "
    "перезапуска не узнать, кому досылать.";

constexpr const char* kLineEndNotKept =
    "Не удалось сохранить, кому рассылка отправила ({}): после перезапуска кнопки «{}» может не "
    "быть, а остальных программа возьмёт из хода рассылки.";

bool is_email(core::RunKind kind) { return kind == core::RunKind::Email; }

}  // namespace

std::string OstrelApp::line_identity(core::RunKind kind, std::string_view recipient) const {
  if (is_email(kind)) return core::email_identity(recipient);
  if (broadcast_line_) return core::line_identity(*broadcast_line_, false, recipient, config.vip_full_number_mode);
  return core::recipient_identity(recipient, config.vip_full_number_mode, messenger == Messenger::Telegram);
}

void OstrelApp::load_work_lines() {
  for (const core::RunKind kind : {core::RunKind::Broadcast, core::RunKind::Email}) {
    std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
    const std::filesystem::path path = core::work_line_path(data_dir, is_email(kind));
    const auto marker_path = app_files::run_marker_path(data_dir, kind);
    std::error_code ec;
    const bool cut_off = marker_path && std::filesystem::exists(*marker_path, ec);
    if (!std::filesystem::exists(path, ec)) {
      // A start killed after it removed a line it could not read said so; its marker says it again.
      if (!cut_off) continue;
      const auto marker = app_files::read_run_marker(*marker_path);
      if (!marker.ok() || marker->line_lost.empty()) continue;
      (is_email(kind) ? email_line_unreadable_ : broadcast_line_unreadable_) = marker->line_lost;
      if (!marker->line_lost_told.empty()) tell_at_start(marker->line_lost_told);
      continue;
    }
    auto read = core::read_work_line(path);
    // An entry that is not its own recipient is damage like a line that cannot be read.
    if (read.ok())
      if (core::Status fits = core::check_line_people(*read, is_email(kind), config.vip_full_number_mode); !fits.ok())
        read = fits.error();
    if (!read.ok()) {
      const std::string shown = core::path_display(path);
      (is_email(kind) ? email_line_unreadable_ : broadcast_line_unreadable_) = shown;
      const auto kept = core::keep_backup_of(path);
      const std::string told = fmt::format(kLineUnreadable, shown, read.error().display(), core::backup_told(kept));
      tell_at_start(told);
      if (!kept.ok()) continue;
      // A run cut off keeps the word of its lost line before the file goes: a start after a kill
      // tells the line as lost again.
      if (cut_off) {
        auto marker = app_files::read_run_marker(*marker_path);
        if (marker.ok() && marker->line_lost.empty()) {
          marker->line_lost = shown;
          marker->line_lost_told = told;
          start_up_step(StartUpStep::LineLost);
          if (!rewrite_run_marker(*this, kind, *marker)) continue;
        }
      }
      start_up_step(StartUpStep::LineRemoved);
      std::filesystem::remove(path, ec);
      continue;
    }
    line = std::move(read).value();
    if (line->progress_lines.empty()) continue;
    // The run that was going when the program ended: what its lines tell is what became of it.
    auto progress = core::read_run_progress(core::path_from_utf8(line->progress_lines));
    if (!progress.ok()) {
      // A run cut off tells of its unreadable lines itself.
      if (!cut_off)
        tell_at_start(fmt::format(kLineProgressUnreadable, line->progress_lines, progress.error().display()));
      // Its rest is unknown: nobody is offered, the reached and excluded stay known.
      for (core::WorkLinePerson& p : line->people)
        if (core::retried(p.outcome)) p.outcome = core::RecordOutcome::MayHaveGone;
    } else {
      std::vector<core::WorkLinePerson> taken;
      for (const core::RunProgress::Outcome& o : progress->outcomes)
        taken.push_back({line_identity(kind, o.recipient), o.recipient, o.outcome});
      line->take(taken);
    }
    // Its run entry still tells that the run is of the line: folding once is enough.
    line->progress_lines.clear();
    start_up_step(StartUpStep::LineFolded);
    (void)core::write_work_line(path, *line);
  }
}

void OstrelApp::offer_work_line_rests() {
  offer_rest(core::RunKind::Broadcast);
  offer_rest(core::RunKind::Email);
}

void OstrelApp::offer_rest(core::RunKind kind) {
  std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
  std::vector<std::string>& rest = is_email(kind) ? failed_emails : failed_phones;
  uint64_t& not_reached = is_email(kind) ? failed_emails_not_reached : failed_phones_not_reached;
  if (!line) return;
  // Who a recipient is by the settings now in force: one the line kept apart from a person it
  // reached, and the setting no longer does, is that person.
  if (!is_email(kind) && line->join_people([&](std::string_view recipient) {
        return core::recipient_identity(recipient, config.vip_full_number_mode, line->user_names);
      }))
    (void)core::write_work_line(core::work_line_path(data_dir, false), *line);
  rest = line->rest();
  not_reached = line->rest_not_reached();
  if (!rest.empty()) return;
  // Everyone reached or left out: the line is done.
  std::error_code ec;
  std::filesystem::remove(core::work_line_path(data_dir, is_email(kind)), ec);
  line.reset();
}

bool OstrelApp::begin_work_line(core::RunKind kind, bool continues, std::string_view label,
                                std::vector<core::WorkLinePerson> people, const std::filesystem::path& progress_lines,
                                const std::string& exclusions) {
  std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
  std::optional<core::WorkLine>& before = is_email(kind) ? email_line_before_ : broadcast_line_before_;
  bool& in_line = is_email(kind) ? email_in_line_ : broadcast_in_line_;
  core::WorkLine next;
  const std::string started = core::format_local_time(now(), "%d.%m.%Y %H:%M");
  if (continues && line) {
    next = *line;
  } else {
    next.label = std::string(label);
    next.started = started;
    next.user_names = !is_email(kind) && messenger == Messenger::Telegram;
    if (!is_email(kind)) next.full_numbers = config.vip_full_number_mode;
  }
  next.progress_lines = core::path_to_utf8(progress_lines);
  next.runs.push_back({started, next.progress_lines, exclusions});
  // Who each is, by the line's own rules: a setting changed since the line began changes no one.
  for (core::WorkLinePerson& p : people)
    p.identity = core::line_identity(next, is_email(kind), p.recipient, config.vip_full_number_mode);
  next.take(people);
  const std::filesystem::path path = core::work_line_path(data_dir, is_email(kind));
  if (const core::Status written = core::write_work_line(path, next); !written.ok()) {
    last_error = fmt::format(kLineNotKept, core::at_path(path, written.error()).display());
    return false;
  }
  before = std::move(line);
  line = std::move(next);
  in_line = true;
  return true;
}

void OstrelApp::put_back_work_line(core::RunKind kind) {
  std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
  std::optional<core::WorkLine>& before = is_email(kind) ? email_line_before_ : broadcast_line_before_;
  bool& in_line = is_email(kind) ? email_in_line_ : broadcast_in_line_;
  if (!std::exchange(in_line, false) || !line) return;
  const std::filesystem::path path = core::work_line_path(data_dir, is_email(kind));
  line = std::move(before);
  before.reset();
  std::error_code ec;
  if (line)
    (void)core::write_work_line(path, *line);
  else
    std::filesystem::remove(path, ec);
  offer_rest(kind);
}

const core::WorkLine* OstrelApp::fold_run_records(core::RunKind kind,
                                                  const std::vector<core::DeliveryRecord>& records) {
  std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
  std::optional<core::WorkLine>& before = is_email(kind) ? email_line_before_ : broadcast_line_before_;
  const bool in_line = is_email(kind) ? email_in_line_ : broadcast_in_line_;
  if (!in_line || !line) return nullptr;
  before.reset();
  std::vector<core::WorkLinePerson> taken;
  taken.reserve(records.size());
  for (const core::DeliveryRecord& r : records)
    taken.push_back({line_identity(kind, r.phone), r.phone, core::record_outcome(r)});
  line->take(taken);
  // Its run entry still tells that the run is of the line.
  line->progress_lines.clear();
  return &*line;
}

void OstrelApp::keep_work_line_at_end(core::RunKind kind, bool held_by_marker) {
  const std::optional<core::WorkLine>& line = is_email(kind) ? email_line_ : broadcast_line_;
  const bool in_line = is_email(kind) ? email_in_line_ : broadcast_in_line_;
  if (!in_line || !line) return;
  const std::filesystem::path path = core::work_line_path(data_dir, is_email(kind));
  // Nobody left: the marker holds the line now, and the marker goes last.
  if (line->rest().empty() && held_by_marker) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return;
  }
  // A line not saved is told only of a rest there is, naming the control that offers it.
  if (const core::Status written = core::write_work_line(path, *line); !written.ok() && !line->rest().empty())
    append_log(fmt::format(kLineEndNotKept, core::at_path(path, written.error()).display(),
                           retry_control_words(is_email(kind), line->rest().size(), line->rest_not_reached())));
}

void OstrelApp::settle_work_line(core::RunKind kind) {
  bool& in_line = is_email(kind) ? email_in_line_ : broadcast_in_line_;
  if (!std::exchange(in_line, false)) return;
  offer_rest(kind);
}

}  // namespace ostrel::gui::app
