// Starting a messenger broadcast: the risk warning, the input checks in their order, one item
// per recipient with its own variants, the run state reset and the worker; and the retry.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "app/exclusion_texts.h"
#include "app/ostrel_app.h"
#include "app/random_maker.h"
#include "app/run_inputs.h"
#include "app/run_output_paths.h"
#include "app/run_start.h"
#include "app/run_workers.h"
#include "app/tally_files.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/import.h"
#include "core/plural_word.h"
#include "core/recipient_identity.h"
#include "core/run_files.h"
#include "core/spintax.h"
#include "core/template.h"
#include "core/unicode_text.h"
#include "driver_manager/address_rules.h"

namespace ostrel::gui::app {
namespace {

// Every one of these errors is set before run files, a work line or a worker exist, so showing one
// means nothing of the run has begun.
constexpr const char* kNoWaitTemplate = "Выберите шаблон .xlsx для режима «Ждать ответа».";
constexpr const char* kNoTemplate = "Не выбран файл шаблона (.xlsx).";
constexpr const char* kNoMessage = "Введите текст сообщения.";
constexpr const char* kNoPhones = "Добавьте номера или импортируйте список.";
// Shown only when the loader reported no skipped rows; otherwise the first skipped row's own text
// explains why the list came out empty.
constexpr const char* kEmptyList =
    "Список получателей пуст. Проверьте файл шаблона — убедитесь что столбец A содержит номера телефонов.";
constexpr const char* kNoExclusions = "Укажите файл исключений.";
// The {} receives the display form of the exclusions file's name, not its full path.
constexpr const char* kExclusionsWithoutNumbers =
    "В файле исключений {} не найдено ни одного номера — рассылка не запущена. Проверьте, что выбран нужный файл.";
// The reader's own words: what is wrong with the file and what to do.
constexpr const char* kExclusionsNotRead = "{}. Рассылка не запущена.";

// The rows whose number is in `only` (every row when there is no such list).
template <class Row>
std::vector<Row> limited_to(std::vector<Row> rows, const std::vector<std::string>* only) {
  // A null list means no retry is pending, so rows pass through unchanged; rows are taken by
  // value, so the caller's moved vector is filtered in place.
  if (!only) return rows;
  // Matching is by the exact phone string, not by recipient identity, and row order is kept.
  // Example: rows 111, 222, 333 with only = {333, 111} leave 111 then 333.
  const std::set<std::string> wanted(only->begin(), only->end());
  std::erase_if(rows, [&](const Row& row) { return !wanted.contains(row.phone); });
  return rows;
}

}  // namespace

const std::vector<std::string>* OstrelApp::retry_filter() const {
  // The retry list applies only while the shown phones equal it exactly, so once the user edits
  // the list after a retry, templates load whole again. The returned pointer aims into
  // retry_phones and lasts only until that optional is reset.
  return retry_phones && *retry_phones == phones ? &*retry_phones : nullptr;
}

void OstrelApp::request_start_broadcast(const UiContext& ui) {
  // Once the user chose not to see the warning again, every start goes straight through.
  if (config.ban_warning_dismissed) return start_broadcast(ui);
  size_t count = 0;
  // Template modes count the rows the run would really take, after the retry filter, so the
  // warning matches the run's size.
  if (wait_for_reply || use_template) {
    // Without a path, start_broadcast itself reports the missing template, so there is nothing to
    // warn about.
    if (template_path.empty()) return start_broadcast(ui);
    const auto path = core::path_from_utf8(template_path);
    const bool full = config.vip_full_number_mode;
    if (wait_for_reply) {
      // A template that fails to load leaves count at 0, so no warning opens and start_broadcast
      // reports the load error.
      if (auto rows = core::load_wait_reply_template(path, full); rows.ok())
        count = limited_to(std::move(rows).value(), retry_filter()).size();
    } else if (auto rows = core::load_template_rows(path, full); rows.ok()) {
      count = limited_to(std::move(rows).value(), retry_filter()).size();
    }
  } else {
    // Plain mode counts the listed phones; excluded people are not subtracted here.
    count = phones.size();
  }
  // One recipient starts at once; two or more open the warning instead, and ban_warning_dont_show
  // is cleared so that choice starts unset each time.
  if (count > 1) {
    show_ban_warning = true;
    ban_warning_dont_show = false;
    return;
  }
  start_broadcast(ui);
}

void OstrelApp::start_broadcast(const UiContext& ui) {
  // Cleared first so each early return below leaves exactly one message.
  last_error.reset();
  const bool full = config.vip_full_number_mode;
  // One random source serves all items, and expansion runs per item, so two recipients of the same
  // text may get different variants.
  const std::unique_ptr<core::RandomSource> rng = (*services_.make_random)();
  const auto resolved = [&rng](const std::string& text) { return core::expand(text, *rng); };

  std::vector<automation::BroadcastItem> items;
  std::vector<core::SkippedTemplateRow> skipped_rows;
  // wait_for_reply wins over use_template when both are set.
  if (wait_for_reply) {
    if (template_path.empty()) {
      last_error = kNoWaitTemplate;
      return;
    }
    // skipped_rows collects rows the loader passed over; they are logged once the run begins, or
    // explain an empty list.
    auto rows = core::load_wait_reply_template(core::path_from_utf8(template_path), full, &skipped_rows);
    if (!rows.ok()) {
      last_error = rows.error().display();
      return;
    }
    for (const core::WaitReplyRow& row : limited_to(std::move(rows).value(), retry_filter())) {
      std::string greeting = resolved(row.greeting);
      std::string follow_up = resolved(row.message);
      // Wait rows carry two texts and a wait time but no pause; plain template rows below carry a
      // pause and no second text.
      items.push_back({row.phone, std::move(greeting), std::move(follow_up), 0, row.wait_secs});
    }
  } else if (use_template) {
    if (template_path.empty()) {
      last_error = kNoTemplate;
      return;
    }
    auto rows = core::load_template_rows(core::path_from_utf8(template_path), full, &skipped_rows);
    if (!rows.ok()) {
      last_error = rows.error().display();
      return;
    }
    for (const core::TemplateRow& row : limited_to(std::move(rows).value(), retry_filter()))
      items.push_back({row.phone, resolved(row.message), std::nullopt, row.pause_secs, 0});
  } else {
    // A check sends nothing, so it needs no message.
    if (!check_only && core::is_blank_unicode(message)) {
      last_error = kNoMessage;
      return;
    }
    if (phones.empty()) {
      last_error = kNoPhones;
      return;
    }
    // The message is expanded once per phone, so each gets its own variant pick.
    for (const std::string& phone : phones) items.push_back({phone, resolved(message), std::nullopt, 0, 0});
  }
  // Reached when every template row was skipped or filtered out by the retry list. Example: three
  // rows all skipped for bad numbers show the first skip reason instead of the generic text.
  if (items.empty()) {
    last_error = skipped_rows.empty() ? kEmptyList : skipped_rows.front().text;
    return;
  }

  // The flag passed is whether Firefox is used, so the URL is normalised for the chosen browser.
  const std::string url = driver_manager::normalize_webdriver_url(config.webdriver_url, !use_chrome);
  // For Telegram the lists may hold user names, so exclusion matching and identities take that
  // into account.
  const bool user_names = messenger == Messenger::Telegram;

  std::set<std::string> excluded;
  std::string exclusions_file_name;
  core::Exclusions exclusions;
  if (exclusions_enabled) {
    if (exclusions_path.empty()) {
      last_error = kNoExclusions;
      return;
    }
    const std::filesystem::path path = core::path_from_utf8(exclusions_path);
    // Loaded with the same full-number mode as the items, so identities from the file and from the
    // list compare alike.
    auto loaded = core::load_exclusions_file(path, full, user_names);
    if (!loaded.ok()) {
      last_error = fmt::format(kExclusionsNotRead, loaded.error().display());
      return;
    }
    exclusions_file_name = core::path_display(path.filename());
    // A file that gives no number would let the run write to everyone it was meant to spare.
    if (!loaded->names_anyone()) {
      last_error = fmt::format(kExclusionsWithoutNumbers, exclusions_file_name);
      return;
    }
    // excluded holds the file's people for matching; the whole Exclusions value is kept for the
    // journal line.
    excluded.insert(loaded->people.begin(), loaded->people.end());
    exclusions = std::move(loaded).value();
  }

  // Today's broadcast count is checked against config.daily_limit before any run file is written;
  // the count is also handed to the gate settings below.
  auto sent_today = counted_today(data_dir, RunKind::Broadcast, now(), config.daily_limit);
  if (!sent_today.ok()) return refuse_run_start(sent_today.error());

  // nullopt means no persistent browser profile; the journal notes when one is used.
  std::optional<std::filesystem::path> profile = browser_profile_dir(config, data_dir, use_chrome);

  BrowserRunJob job = browser_run_job(*this, ui, RunKind::Broadcast);
  // Only a sending retry whose line still exists carries the earlier runs into the new run files;
  // a check or a fresh list starts with none.
  const bool continues_line = !check_only && retry_filter() != nullptr && broadcast_line_;
  run_start_step(RunStartStep::Marker);
  // When keeping the run files fails, start_broadcast returns with nothing else begun.
  if (!keep_run_files(*this, RunKind::Broadcast, job.run_stamp,
                      app_files::history_channel_label(messenger_kind(messenger)), items.size(),
                      continues_line ? broadcast_line_->runs : std::vector<core::WorkLineRun>{},
                      exclusions_enabled ? exclusions_path : std::string()))
    return;

  // A retry of the rest goes on with the line of work; any other run begins one (a check reaches no one).
  if (!check_only) {
    // Every item is recorded, excluded ones as Excluded from the start and the rest as NotReached.
    std::vector<core::WorkLinePerson> people;
    people.reserve(items.size());
    for (const automation::BroadcastItem& item : items)
      people.push_back({core::recipient_identity(item.phone, full, user_names), item.phone,
                        core::is_excluded(item.phone, excluded, full, user_names) ? core::RecordOutcome::Excluded
                                                                                  : core::RecordOutcome::NotReached});
    run_start_step(RunStartStep::WorkLine);
    // The second argument says whether this run continues the existing line as a retry instead of
    // starting a new one.
    if (!begin_work_line(RunKind::Broadcast, retry_filter() != nullptr,
                         app_files::history_channel_label(messenger_kind(messenger)), std::move(people),
                         core::run_files(data_dir, RunKind::Broadcast, job.run_stamp).progress_lines,
                         exclusions_enabled ? exclusions_path : std::string())) {
      // The marker step already taken is undone, so a refused work line leaves no run marked as
      // started.
      end_run_marker(*this, RunKind::Broadcast);
      return;
    }
  }
  // The retry list is consumed only after every check has passed; a refused start keeps it, so a
  // later start still filters by it.
  retry_phones.reset();
  begin_run(*this, browser_run_state(*this), items.size());
  // Template modes leave the phone statuses alone, since their recipients come from the file, not
  // from phones.
  if (!use_template) mark_in_progress(phone_status, items.size());
  show_journal = true;
  append_log("▶ Запуск рассылки…");
  hold_delayed_start(broadcast_delayed_start(*this), !check_only);
  for (const core::SkippedTemplateRow& row : skipped_rows) append_log(row.text);
  if (exclusions_enabled) {
    // Whom of this list the file spares, not how many people it holds.
    std::vector<std::string> spared;
    // Only recipients of this run who match the file are named, so a large file with few matches
    // gives a short line.
    for (const automation::BroadcastItem& item : items)
      if (auto person = core::excluded_as(item.phone, excluded, full, user_names)) spared.push_back(std::move(*person));
    append_log(exclusion_journal_line(exclusions_file_name, exclusions, spared, user_names));
  }
  if (profile) append_log("Постоянный профиль браузера включён — вход по QR запоминается между сессиями.");

  automation::BroadcastParams params;
  // The gate part of params is filled at once from the config, today's count and random_pause.
  static_cast<core::GateSettings&>(params) = run_gate_settings(config, RunKind::Broadcast, *sent_today, random_pause);
  params.webdriver_url = url;
  params.proxy = run_proxy(proxy_enabled, proxy);
  params.country_code = config.country_code;
  // items and excluded are moved in last, after their final reads above.
  params.items = std::move(items);
  params.excluded = std::move(excluded);
  params.profile_dir = std::move(profile);
  params.image_path = image_path;
  params.use_firefox = !use_chrome;
  params.vip_full_number_mode = config.vip_full_number_mode;
  params.check_only = check_only;
  params.wait_for_reply = wait_for_reply;
  params.messenger = messenger_kind(messenger);

  start_worker(broadcast_worker(std::move(job), std::move(params), services_.engines), ui);
}

void OstrelApp::retry_failed(const UiContext& ui) {
  // With nothing to retry the list and state stay as they are.
  if (failed_phones.empty()) return;
  // Moving out and then clearing leaves failed_phones empty in any case, which lets tick offer the
  // line's rest when no run takes it.
  std::vector<std::string> taken = std::move(failed_phones);
  failed_phones.clear();
  // Comparing the unreached count with the total picks the journal wording: 0 means all failed,
  // equal means none got their turn, otherwise a mix. Example: 5 taken with 2 unreached logs the
  // mixed line.
  const uint64_t not_reached = failed_phones_not_reached;
  failed_phones_not_reached = 0;
  if (not_reached == 0)
    append_log(fmt::format("Повтор по неудачным: {} номеров", taken.size()));
  else if (not_reached == taken.size())
    append_log(fmt::format("Досылка тем, до кого не дошла очередь: {} номеров", taken.size()));
  else
    append_log(fmt::format("Повтор по неудачным и досылка остальным: {} номеров", taken.size()));
  // set_phones drops repeated identities, so retry_phones is copied from the cleaned list and
  // retry_filter matches it until the user edits the list.
  set_phones(std::move(taken));
  retry_phones = phones;
  // Goes through the warning like a press by the user, with the count taken after the retry
  // filter.
  request_start_broadcast(ui);
}

}  // namespace ostrel::gui::app
