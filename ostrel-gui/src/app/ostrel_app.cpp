/*
 * Builds the application at start and tells of any broadcast or e-mail run that a previous start
 * left cut off. `create` runs in a fixed order: it prepares the data folder, clears stale
 * temporaries and loads the settings and channels. It then loads the work lines and reports
 * cut-off runs before their rests are offered, and finally says what could not be read. A cut-off
 * run is told from the best source left: its line of work, the runs' progress records, or only its
 * per-send files. The do-not-write file is written, the history gets one entry, and the run marker
 * is removed last so that a break in between is told again at the next start.
 */
#include "app/ostrel_app.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/background_jobs.h"
#include "app/lost_line.h"
#include "app/thread_spawner.h"

#include <algorithm>
#include <system_error>

#include "app/presentation_switches.h"
#include "app/retry_words.h"
#include "app/run_start.h"
#include "app/run_workers.h"
#include "app/settings_at_start.h"
#include "app/tally_files.h"
#include "app_files/avito_ledger_reset.h"
#include "app_files/email_templates.h"
#include "app_files/history.h"
#include "app_files/run_marker.h"
#include "core/avito.h"
#include "core/backup_copy.h"
#include "core/channel.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/run_files.h"
#include "core/run_progress.h"
#include "core/stale_temporaries.h"
#include "driver_manager/binaries.h"

// The channel ends for each of the four message types are instantiated here once.
template class ostrel::core::Sender<ostrel::gui::app::UiMsg>;
template class ostrel::core::Receiver<ostrel::gui::app::UiMsg>;
template class ostrel::core::Sender<ostrel::gui::app::EmailMsg>;
template class ostrel::core::Receiver<ostrel::gui::app::EmailMsg>;
template class ostrel::core::Sender<ostrel::gui::app::DriverSetupMsg>;
template class ostrel::core::Receiver<ostrel::gui::app::DriverSetupMsg>;
template class ostrel::core::Sender<ostrel::gui::app::UpdateCheckResult>;
template class ostrel::core::Receiver<ostrel::gui::app::UpdateCheckResult>;

namespace ostrel::gui::app {
namespace {

constexpr const char* kDataDirNotWritable =
    "Папка данных недоступна для записи: {}. Отчёты, счётчики за день и список продавцов Авито не будут "
    "сохраняться, поэтому рассылки не запустятся. Перенесите программу в папку с правом записи.";
constexpr const char* kRunCutOff =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {}, отправлено {}.{} Не запускайте тот же "
    "список целиком ещё раз.";
constexpr const char* kRunCutOffSent = " Кому уже отправлено — в файле {}";
constexpr const char* kRunCutOffRejects = ", отказы — в файле {}";
constexpr const char* kRunCutOffRejectsAlone = " Отказы — в файле {}";
constexpr const char* kBroadcastCutOff =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Всех, кому писали или могли "
    "написать ({}){}, программа собрала в файл {}: укажите его файлом исключений и запустите тот же список — им "
    "повторно не уйдёт.{}{} Не запускайте тот же список целиком ещё раз без этого файла исключений.";
constexpr const char* kCutOffRefusers = ", и тех, кого исключил файл исключений ({})";
constexpr const char* kEmailCutOff =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Все адреса, которым письмо ушло "
    "или могло уйти ({}), — в файле {}.{}{}{} Не запускайте тот же список целиком ещё раз.";
constexpr const char* kCutOffRest =
    " Остальным ({}) {} отправит кнопка «{}» в строке состояния: тем, кому оно ушло или могло уйти, "
    "повторно не уйдёт.";
constexpr const char* kCutOffRejects = " Отказы — в файле {}.";
constexpr const char* kCutOffCounts = "отправлено {}, могло уйти {}, отказов {}, не дошла очередь до {}";
constexpr const char* kCutOffExcluded = ", исключено {}";
constexpr const char* kWrittenToNotSaved =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Файл {} с теми, кому писали или "
    "могли написать, сохранить не удалось ({}); вот они: {}.{} Не запускайте тот же список целиком ещё раз.";
// At most this many names go into the notice when the do-not-write file could not be saved; a
// longer list ends with ", …".
constexpr size_t kNamesInNotice = 50;
// The line's file lost, the runs' own lines read whole.
constexpr const char* kBroadcastCutOffFromRuns =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Файл {} не читается, но записи хода "
    "запусков этого списка целы ({}): всех, кому в них писали или могли написать ({}){}, программа собрала в файл "
    "{}: укажите его файлом исключений и запустите тот же список — им повторно не уйдёт.{}{} Не запускайте тот же "
    "список целиком ещё раз без этого файла исключений.";
constexpr const char* kEmailCutOffFromRuns =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Файл {} не читается, но записи хода "
    "запусков этого списка целы ({}): все адреса, которым в них письмо ушло или могло уйти ({}), — в файле {}.{}{} Не "
    "запускайте тот же список целиком ещё раз.";
// The line's file lost and the earlier runs not all known.
constexpr const char* kCutOffLineUnknown =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. Файл {} не читается, {}. В файле {} — "
    "только {} ({}){}. Прежде чем запускать тот же список, уберите из него всех, кому уже писали: их {} — в файлах "
    "«{}…» папки {}.{}{} Не запускайте тот же список целиком ещё раз.";
constexpr const char* kEarlierRunsUnknown =
    "а кому писали прошлые запуски этого списка, если они были, программа не знает";
constexpr const char* kEarlierRunsUnreadable =
    "а записи хода прошлых запусков этого списка ({}) не читаются: кому писали в них, программа не знает";
constexpr const char* kExclusionsUnreadable = "а файл исключений {} не читается: кого он исключил, программа не знает";
constexpr const char* kCutOffRefusersOfRuns = ", и всех из их файлов исключений ({})";
constexpr const char* kCutOffAtEnd = " Прервана она при записи итогов: {}.";
constexpr const char* kCutOffNobodyLeft =
    " Дослать некому: каждому из списка сообщение ушло, могло уйти или он исключён.";
constexpr const char* kEmailCutOffNobodyLeft = " Дослать некому: каждому адресу списка письмо ушло или могло уйти.";
// Nobody written to by the run and the runs of its line.
constexpr const char* kNobodyWritten =
    "Прошлая рассылка ({}, начата {}) была прервана: обработано {} из {} — {}. {}{}{}{}";
constexpr const char* kBroadcastNobodyWritten = "Никому из списка сообщение не ушло и не могло уйти.";
constexpr const char* kEmailNobodyWritten = "Ни одному адресу письмо не ушло и не могло уйти.";
constexpr const char* kNobodyWrittenRest = " Кнопка «{}» в строке состояния отправит его всем, кому оно не ушло ({}).";
constexpr const char* kNobodyWrittenAllExcluded = " Дослать некому: всех из списка исключил файл исключений.";
constexpr const char* kNobodyWrittenAgain = " Запустите тот же список ещё раз.";
constexpr const char* kNobodyWrittenAgainExcluded = " Запустите тот же список ещё раз с тем же файлом исключений {}.";
constexpr const char* kEmailNobodyWrittenAgain = " Запустите ту же рассылку ещё раз.";
constexpr const char* kRunMarkerUnreadable =
    "Прошлая рассылка была прервана, но её отметка {} не читается ({}); {}. Сколько отправлено, не узнать: кому "
    "уже отправлено — в файлах того запуска в папке {}. Не запускайте тот же список целиком ещё раз.";
constexpr const char* kRunMarkerKept =
    "Отметку прерванной рассылки {} удалить не удалось ({}): при следующем запуске о ней будет сказано снова.";

// The data folder's standard folders made and a file written in it; the reason when not.
core::Status prepare_data_dir(const std::filesystem::path& data_dir) {
  // The folders are made first, and the check then writes the Broadcast counter file's place, so a
  // failure names the path that refused.
  if (core::Status made = core::ensure_standard_dirs(data_dir); !made.ok())
    return core::at_path(data_dir, made.error());
  return core::check_writable(core::counter_file(data_dir, core::RunKind::Broadcast));
}

// Removes what killed writers left beside their files in the folders this program writes
// (never the browser profile); young ones may still be written by another instance.
void remove_stale_temporaries(const std::filesystem::path& data_dir) {
  // Only temporaries older than `kStaleTemporaryAge` go; any removal error is ignored and the file
  // is tried again at the next start.
  const auto cutoff = std::filesystem::file_time_type::clock::now() - core::kStaleTemporaryAge;
  (void)core::remove_stale_temporaries(data_dir, cutoff);
  // The data folder, each standard folder, the e-mail templates folder and the drivers folder are
  // each passed on their own.
  for (const std::string_view dir : core::kStandardDirs) (void)core::remove_stale_temporaries(data_dir / dir, cutoff);
  (void)core::remove_stale_temporaries(app_files::email_templates_dir(data_dir), cutoff);
  (void)core::remove_stale_temporaries(driver_manager::drivers_dir(data_dir), cutoff);
}

}  // namespace

OstrelApp::OstrelApp(AppServices services) : services_(std::move(services)) {}

std::unique_ptr<OstrelApp> OstrelApp::create(AppServices services) {
  // Services are completed before the app takes them, so `s.jobs` and `s.environment` are used as
  // completed here.
  services = std::move(services).completed();
  std::unique_ptr<OstrelApp> app(new OstrelApp(std::move(services)));
  const AppServices& s = app->services_;

  app->data_dir = s.data_dir.empty() ? core::app_data_dir() : s.data_dir;
  // The writability result is held and told only after the work lines are loaded, while stale
  // temporaries are cleared either way.
  const core::Status writable = prepare_data_dir(app->data_dir);
  remove_stale_temporaries(app->data_dir);

  app->config_path = app->data_dir / "config.toml";
  SettingsAtStart settings = load_settings_at_start(app->config_path);
  app->config = std::move(settings.config);
  // When set, the settings file was not read whole at start, and `save_config` must keep a copy
  // before writing over it.
  app->config_copy_pending_ = settings.copy_pending;

  auto [ui_tx, ui_rx] = core::make_channel<UiMsg>();
  app->ui_tx = std::move(ui_tx);
  app->ui_rx = std::move(ui_rx);
  auto [email_tx, email_rx] = core::make_channel<EmailMsg>();
  app->email_tx = std::move(email_tx);
  app->email_rx = std::move(email_rx);

  app->email_template_names = app_files::list_email_templates(app->data_dir);

  if (app->config.update_selectors) s.jobs->start_selectors_update(app->config.server_url, app->data_dir);

  app->avito_contacted_count = core::ContactedLedger::load(app_files::avito_ledger_path(app->data_dir)).keys.size();

  // This error is set before the cut-off reports, so a cut-off notice replaces it in `last_error`
  // through `tell_at_start`, though both stay in the journal.
  if (!writable.ok()) {
    app->last_error = fmt::format(kDataDirNotWritable, writable.error().display());
    app->append_log(*app->last_error);
  }
  app->load_work_lines();
  // `cut_off_line` reads and may reset the kept work lines, so reporting runs after they are
  // loaded and before their rests are offered.
  app->report_cut_off_runs();
  app->offer_work_line_rests();

  // A configured limit of 0 means off, and the shown limit then falls back to 50. Example: 0 gives
  // limit 50, disabled; 30 gives limit 30, enabled.
  app->avito_limit = app->config.avito_msg_limit != 0 ? app->config.avito_msg_limit : 50;
  app->avito_limit_enabled = app->config.avito_msg_limit != 0;
  app->avito_dedup = app->config.avito_dedup;

  // What cannot be read is said at once: in the journal and as the last error.
  std::vector<std::string> notices = damaged_tally_notices(app->data_dir, app->now());
  // The settings notice goes first, then the damaged-tally notices, each joined to `last_error` on
  // its own line after whatever is there already.
  if (settings.notice) notices.insert(notices.begin(), *settings.notice);
  for (const std::string& notice : notices) {
    app->append_log(notice);
    app->last_error = app->last_error ? *app->last_error + "\n" + notice : notice;
  }

  apply_presentation_switches(*app, *s.environment);
  return app;
}

void OstrelApp::report_cut_off_runs() {
  // A run marker is looked for per kind; a kind without a marker path, or whose file is absent or
  // cannot be checked, is skipped.
  for (const core::RunKind kind : {core::RunKind::Broadcast, core::RunKind::Email}) {
    const auto path = app_files::run_marker_path(data_dir, kind);
    std::error_code ec;
    if (!path || !std::filesystem::exists(*path, ec)) continue;
    const auto marker = app_files::read_run_marker(*path);
    if (!marker.ok()) {
      // A marker that cannot be read still tells of a run cut off: kept aside and said so.
      const auto kept = core::keep_backup_of(*path);
      // An empty label yields the run files' paths only to find the folder the per-send files live
      // in.
      const std::filesystem::path sent_folder = core::run_files(data_dir, kind, "").success_lines.parent_path();
      tell_at_start(fmt::format(kRunMarkerUnreadable, core::path_display(*path), marker.error().display(),
                                core::backup_told(kept), core::path_display(sent_folder)));
      // Without its copy the marker stays, to be told again.
      if (!kept.ok()) continue;
    } else if (const auto progress = cut_off_progress(*marker)) {
      // Readable progress records give the detailed notice, the do-not-write file and the history
      // entry.
      tell_cut_off(kind, *marker, *progress);
    } else {
      // Without progress records the run is counted from its marker, and processed is sent +
      // not_sent. Example: 12 sent and 3 not sent of 40 give "обработано 15 из 40, отправлено 12".
      const app_files::RunReach reach = app_files::run_reach(*marker);
      // Only the files that are there are named.
      std::string files;
      if (std::filesystem::exists(core::path_from_utf8(marker->success_lines), ec))
        files = fmt::format(kRunCutOffSent, marker->success_lines);
      // With both files: " Кому уже отправлено — в файле A, отказы — в файле B."; with rejects
      // alone, the capitalised form opens the sentence.
      if (std::filesystem::exists(core::path_from_utf8(marker->reject_lines), ec))
        files +=
            fmt::format(fmt::runtime(files.empty() ? kRunCutOffRejectsAlone : kRunCutOffRejects), marker->reject_lines);
      if (!files.empty()) files += ".";
      tell_at_start(fmt::format(kRunCutOff, marker->label, marker->started, reach.sent + reach.not_sent, marker->total,
                                reach.sent, files));
      // The history gets the run as far as it got, its per-send file in place of a report.
      const auto history =
          kind == core::RunKind::Email ? app_files::email_history_path(data_dir) : app_files::history_path(data_dir);
      // The per-send success file stands where a report path goes, since this run left no report.
      app_files::HistoryEntry entry{marker->started, marker->label,  marker->total,
                                    reach.sent,      reach.not_sent, marker->success_lines};
      entry.run = app_files::run_key(*marker);
      start_up_step(StartUpStep::History);
      say_history_saved(history, app_files::push_history_entry(history, std::move(entry)));
    }
    // The last step: until the marker is gone, a start tells the run again, and the same.
    start_up_step(StartUpStep::MarkerRemoved);
    // `remove` returns false without an error when the file is already gone; only a real error is
    // logged, and the marker then stays.
    if (!std::filesystem::remove(*path, ec) && ec)
      append_log(fmt::format(kRunMarkerKept, core::path_display(*path), ec.message()));
  }
}

std::optional<core::RunProgress> OstrelApp::cut_off_progress(const app_files::RunMarker& marker) {
  // A marker without a progress path yields nothing silently; only a failed read is logged.
  if (marker.progress_lines.empty()) return std::nullopt;
  auto read = core::read_run_progress(core::path_from_utf8(marker.progress_lines));
  if (read.ok()) return std::move(*read);
  // Lines that cannot be read tell nothing: the run is told from its per-send files, and no
  // file of those written to is made from nothing.
  append_log(fmt::format("{}: {}", marker.progress_lines, read.error().display()));
  return std::nullopt;
}

// Returns the line of work to tell the run from, or null when only the runs' own records are left.
// It may rewrite the marker and remove the line's file. A returned pointer into
// `marker.finished_line` lives as long as the caller's marker.
const core::WorkLine* OstrelApp::cut_off_line(core::RunKind kind, app_files::RunMarker& marker) {
  const bool email = kind == core::RunKind::Email;
  std::optional<core::WorkLine>& kept = email ? email_line_ : broadcast_line_;
  // The line's file holds the run, or is the line the run was to continue when it was cut off
  // before the line took it.
  const bool of_run = kept && (kept->holds_run(marker.progress_lines) ||
                               (marker.line_runs && !marker.line_runs->empty() && *marker.line_runs == kept->runs));
  // A line not of this run is left in place; the marker's own finished line, if any, is used
  // instead.
  if (!of_run) return marker.finished_line ? &*marker.finished_line : nullptr;
  // Nobody of it left: the marker takes the line before its file goes, and goes last itself.
  if (!marker.finished_line && kept->rest().empty()) {
    // The marker is rewritten to carry the finished line before that line's file is removed. A
    // break between the two steps still leaves the line in the marker.
    app_files::RunMarker with_line = marker;
    with_line.finished_line = *kept;
    start_up_step(StartUpStep::LineHandedOver);
    // If the marker cannot be rewritten, the kept line is used and its file stays.
    if (!rewrite_run_marker(*this, kind, with_line)) return &*kept;
    marker = std::move(with_line);
  }
  if (!marker.finished_line) return &*kept;
  start_up_step(StartUpStep::LineRemoved);
  std::error_code ec;
  // A failed removal is ignored; the kept line is dropped from memory all the same.
  std::filesystem::remove(core::work_line_path(data_dir, email), ec);
  kept.reset();
  return &*marker.finished_line;
}

void OstrelApp::tell_cut_off(core::RunKind kind, app_files::RunMarker marker, const core::RunProgress& progress) {
  const uint64_t processed = progress.processed();
  // Clamped at 0. Example: total 100, processed 40 gives 60; processed 105 gives 0.
  const uint64_t not_reached = marker.total > processed ? marker.total - processed : 0;
  std::string counts =
      fmt::format(kCutOffCounts, progress.delivered, progress.may_have_gone, progress.refused, not_reached);
  if (progress.excluded != 0) counts += fmt::format(kCutOffExcluded, progress.excluded);

  // The file holds everyone the run's line of work must not write to again: whom this run and the
  // runs it continues reached or may have reached, and whom their exclusion files left out.
  const bool email = kind == core::RunKind::Email;
  const core::WorkLine* line = cut_off_line(kind, marker);
  // Without its line the run is what the runs' own lines still tell: a line whose file was lost,
  // or a run cut off before its line took it.
  const std::string& lost = !marker.line_lost.empty() ? marker.line_lost
                            : email                   ? email_line_unreadable_
                                                      : broadcast_line_unreadable_;
  std::optional<LineFromRuns> from_runs;
  if (!line) {
    // Only the Telegram label reads recipients with user names when identities are formed.
    const bool user_names = marker.label == app_files::history_channel_label(core::MessengerKind::Telegram);
    from_runs = line_from_runs(marker, progress, email, config.vip_full_number_mode, user_names);
  }
  // Without a lost reason the runs' records are told through the ordinary notices, as if they were
  // the line.
  const bool lost_told = from_runs && !lost.empty();
  const std::vector<std::string> not_to_write = line ? line->not_to_write(!email) : from_runs->not_to_write;
  const uint64_t reached =
      line ? line->count(core::RecordOutcome::Delivered) + line->count(core::RecordOutcome::MayHaveGone)
           : from_runs->reached;
  // E-mail runs never count excluded people.
  const uint64_t refusers = email ? 0 : line ? line->count(core::RecordOutcome::Excluded) : from_runs->excluded;
  const std::string refusers_told =
      refusers == 0 ? std::string()
                    : fmt::format(fmt::runtime(lost_told ? kCutOffRefusersOfRuns : kCutOffRefusers), refusers);
  // Only a file that is there is named.
  std::error_code ec;
  std::string rejects = std::filesystem::exists(core::path_from_utf8(marker.reject_lines), ec)
                            ? fmt::format(kCutOffRejects, marker.reject_lines)
                            : std::string();
  // Whoever is left, the retry control reaches; that nobody is, is said too.
  std::string rest;
  // Only a known line can say who is left for the retry control; without one `rest` stays empty.
  if (line && !line->rest().empty()) {
    const size_t left = line->rest().size();
    const uint64_t unreached = line->rest_not_reached();
    rest = fmt::format(kCutOffRest, left, email ? "письмо" : "сообщение", retry_control_words(email, left, unreached));
  } else if (line) {
    rest = email ? kEmailCutOffNobodyLeft : kCutOffNobodyLeft;
  }
  const std::string at_end = end_outputs_told(marker);
  const std::filesystem::path written_to = core::path_from_utf8(marker.written_to);
  // Nobody written to: the list is to go again, and no empty file is offered.
  if (reached == 0 && (!lost_told || from_runs->whole())) {
    std::string again;
    // The line's rest goes to the retry control; with none left, everyone was excluded. Without a
    // line, the list is to go again, with its exclusion file when the marker names one.
    if (line && !line->rest().empty())
      again = fmt::format(kNobodyWrittenRest, retry_control_words(email, line->rest().size(), line->rest_not_reached()),
                          line->rest().size());
    else if (line)
      again = kNobodyWrittenAllExcluded;
    else if (email)
      again = kEmailNobodyWrittenAgain;
    else if (marker.exclusions.empty())
      again = kNobodyWrittenAgain;
    else
      again = fmt::format(kNobodyWrittenAgainExcluded, marker.exclusions);
    tell_at_start(fmt::format(kNobodyWritten, marker.label, marker.started, processed, marker.total, counts,
                              email ? kEmailNobodyWritten : kBroadcastNobodyWritten, again, rejects, at_end));
  } else {
    start_up_step(StartUpStep::Advice);
    // The notice follows what is known: records read whole, records with gaps named in `why`, or a
    // line of work, per kind.
    if (const core::Status saved = core::write_recipient_lines(written_to, not_to_write); saved.ok()) {
      if (lost_told && from_runs->whole()) {
        const std::string runs = runs_named(from_runs->covered, false);
        if (email)
          tell_at_start(fmt::format(kEmailCutOffFromRuns, marker.label, marker.started, processed, marker.total, counts,
                                    lost, runs, reached, marker.written_to, rejects, at_end));
        else
          tell_at_start(fmt::format(kBroadcastCutOffFromRuns, marker.label, marker.started, processed, marker.total,
                                    counts, lost, runs, reached, refusers_told, marker.written_to, rejects, at_end));
      } else if (lost_told) {
        std::vector<std::string> why;
        if (!from_runs->runs_known) why.emplace_back(kEarlierRunsUnknown);
        if (!from_runs->unreadable.empty())
          why.push_back(fmt::format(kEarlierRunsUnreadable, fmt::join(from_runs->unreadable, ", ")));
        if (!from_runs->exclusions_unreadable.empty())
          why.push_back(fmt::format(kExclusionsUnreadable, fmt::join(from_runs->exclusions_unreadable, ", ")));
        const std::string who =
            (email ? "адреса, которым письмо ушло или могло уйти " : "те, кому писали или могли написать ") +
            runs_named(from_runs->covered, true);
        // The notice points to the folder and the file-name stem of the per-send success files,
        // where the names this start cannot gather live.
        const std::filesystem::path sent = core::run_files(data_dir, kind, "").success_lines;
        tell_at_start(fmt::format(kCutOffLineUnknown, marker.label, marker.started, processed, marker.total, counts,
                                  lost, fmt::join(why, "; "), marker.written_to, who, reached, refusers_told,
                                  email ? "адреса" : "номера", core::path_display(sent.stem()),
                                  core::path_display(sent.parent_path()), rejects, at_end));
      } else if (email) {
        tell_at_start(fmt::format(kEmailCutOff, marker.label, marker.started, processed, marker.total, counts, reached,
                                  marker.written_to, rest, rejects, at_end));
      } else {
        tell_at_start(fmt::format(kBroadcastCutOff, marker.label, marker.started, processed, marker.total, counts,
                                  reached, refusers_told, marker.written_to, rest + rejects, at_end));
      }
    } else {
      std::string names;
      // The names are given inline, at most `kNamesInNotice` of them, or "никого" when the list is
      // empty.
      for (size_t i = 0; i < not_to_write.size() && i < kNamesInNotice; ++i)
        names += (i == 0 ? "" : ", ") + not_to_write[i];
      if (not_to_write.size() > kNamesInNotice) names += ", …";
      tell_at_start(fmt::format(kWrittenToNotSaved, marker.label, marker.started, processed, marker.total, counts,
                                marker.written_to, saved.error().display(), names.empty() ? "никого" : names, at_end));
    }
  }
  // The history gets the run as far as it got, its report or its per-send file, once: a run whose
  // end wrote its entry, or a start before this one, has it already.
  const auto history =
      kind == core::RunKind::Email ? app_files::email_history_path(data_dir) : app_files::history_path(data_dir);
  // Only a run that reached its end can have written its own entry, matched here by date, label
  // and total among entries with no run key.
  if (!marker.ended.empty()) {
    // An entry of an earlier version names no run.
    const std::vector<app_files::HistoryEntry> kept = app_files::load_history_file(history);
    if (std::any_of(kept.begin(), kept.end(), [&](const app_files::HistoryEntry& e) {
          return e.run.empty() && e.date == marker.ended && e.messenger == marker.label && e.total == marker.total;
        }))
      return;
  }
  // The report is named only if it exists, otherwise the per-send success file.
  const bool reported = !marker.report.empty() && std::filesystem::exists(core::path_from_utf8(marker.report), ec);
  // A run that reached its end is dated by its end, otherwise by its start.
  app_files::HistoryEntry entry{marker.ended.empty() ? marker.started : marker.ended,
                                marker.label,
                                marker.total,
                                progress.delivered,
                                progress.refused,
                                reported ? marker.report : marker.success_lines,
                                progress.may_have_gone,
                                not_reached,
                                progress.excluded};
  entry.run = app_files::run_key(marker);
  start_up_step(StartUpStep::History);
  say_history_saved(history, app_files::push_history_entry(history, std::move(entry)));
}

std::string OstrelApp::end_outputs_told(const app_files::RunMarker& marker) {
  // A run that did not reach its end adds nothing. An `exists` error counts as not saved.
  if (marker.ended.empty()) return {};
  std::error_code ec;
  const auto saved = [&](const std::string& path) {
    return !path.empty() && std::filesystem::exists(core::path_from_utf8(path), ec);
  };
  const std::string report =
      saved(marker.report) ? fmt::format("отчёт — в файле {}", marker.report) : std::string("отчёт не сохранён");
  const std::string rejects = saved(marker.reject_list) ? fmt::format("список отказов — в файле {}", marker.reject_list)
                                                        : std::string("список отказов не сохранён");
  return fmt::format(kCutOffAtEnd, report + "; " + rejects);
}

void OstrelApp::tell_at_start(const std::string& line) {
  // Replaces, rather than adds to, whatever `last_error` held.
  last_error = line;
  append_log(line);
}

// The driver process is only killed, never waited on.
OstrelApp::~OstrelApp() {
  // Only the bootstrap's driver is ours to stop; nothing waits for it to end.
  if (driver_child) (void)driver_child->kill();
}

void OstrelApp::start_worker(WorkerHandoff handoff, const UiContext& ui) {
  // A thread that cannot be spawned is handed back through `refused` with the error's text; a
  // repaint is asked for either way.
  if (const core::Status started = services_.threads->spawn(std::move(handoff.job)); !started.ok())
    handoff.refused(started.error().display());
  ui.request_repaint();
}

// The first `count` entries become InProgress, the rest Pending. Example: 5 entries and count 2
// give IP, IP, P, P, P; a count over the size marks all of them.
void OstrelApp::mark_in_progress(std::vector<RecipientStatus>& statuses, size_t count) {
  for (size_t i = 0; i < statuses.size(); ++i)
    statuses[i] = i < count ? RecipientStatus::InProgress : RecipientStatus::Pending;
}

void OstrelApp::save_config() {
  // A file the start could not take whole is written over only once its copy is kept.
  if (config_copy_pending_) {
    // If the copy fails, nothing is saved and the flag stays set, so the next save tries the copy
    // again.
    if (const core::Status kept = keep_settings_copy(config_path); !kept.ok()) {
      last_error =
          "config.toml: настройки не сохранены — файл не прочитан при запуске, а его копию сохранить не "
          "удалось: " +
          kept.error().display();
      return;
    }
    config_copy_pending_ = false;
  }
  if (const core::Status st = config.save_to_file(config_path); !st.ok())
    last_error = "config.toml: " + st.error().display();
}

}  // namespace ostrel::gui::app
