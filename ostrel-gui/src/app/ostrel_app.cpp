#include "app/ostrel_app.h"

#include "app/background_jobs.h"
#include "app/thread_spawner.h"

#include <system_error>

#include "app/presentation_switches.h"
#include "app/run_workers.h"
#include "app/settings_at_start.h"
#include "app/tally_files.h"
#include "app_files/avito_ledger_reset.h"
#include "app_files/email_templates.h"
#include "core/avito.h"
#include "core/channel.h"
#include "core/paths.h"
#include "core/stale_temporaries.h"
#include "driver_manager/binaries.h"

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

// Removes what killed writers left beside their files in the folders this program writes
// (never the browser profile); young ones may still be written by another instance.
void remove_stale_temporaries(const std::filesystem::path& data_dir) {
  const auto cutoff = std::filesystem::file_time_type::clock::now() - core::kStaleTemporaryAge;
  (void)core::remove_stale_temporaries(data_dir, cutoff);
  for (const std::string_view dir : core::kStandardDirs) (void)core::remove_stale_temporaries(data_dir / dir, cutoff);
  (void)core::remove_stale_temporaries(app_files::email_templates_dir(data_dir), cutoff);
  (void)core::remove_stale_temporaries(driver_manager::drivers_dir(data_dir), cutoff);
}

}  // namespace

OstrelApp::OstrelApp(AppServices services) : services_(std::move(services)) {}

std::unique_ptr<OstrelApp> OstrelApp::create(AppServices services) {
  services = std::move(services).completed();
  std::unique_ptr<OstrelApp> app(new OstrelApp(std::move(services)));
  const AppServices& s = app->services_;

  app->data_dir = s.data_dir.empty() ? core::app_data_dir() : s.data_dir;
  (void)core::ensure_standard_dirs(app->data_dir);
  remove_stale_temporaries(app->data_dir);

  app->config_path = app->data_dir / "config.toml";
  SettingsAtStart settings = load_settings_at_start(app->config_path);
  app->config = std::move(settings.config);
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

  app->avito_limit = app->config.avito_msg_limit != 0 ? app->config.avito_msg_limit : 50;
  app->avito_limit_enabled = app->config.avito_msg_limit != 0;
  app->avito_dedup = app->config.avito_dedup;

  // What cannot be read is said at once: in the journal and as the last error.
  std::vector<std::string> notices = damaged_tally_notices(app->data_dir, app->now());
  if (settings.notice) notices.insert(notices.begin(), *settings.notice);
  for (const std::string& notice : notices) {
    app->append_log(notice);
    app->last_error = app->last_error ? *app->last_error + "\n" + notice : notice;
  }

  apply_presentation_switches(*app, *s.environment);
  return app;
}

OstrelApp::~OstrelApp() {
  // Only the bootstrap's driver is ours to stop; nothing waits for it to end.
  if (driver_child) (void)driver_child->kill();
}

void OstrelApp::start_worker(WorkerHandoff handoff, const UiContext& ui) {
  if (const core::Status started = services_.threads->spawn(std::move(handoff.job)); !started.ok())
    handoff.refused(started.error().display());
  ui.request_repaint();
}

void OstrelApp::mark_in_progress(std::vector<RecipientStatus>& statuses, size_t count) {
  for (size_t i = 0; i < statuses.size(); ++i)
    statuses[i] = i < count ? RecipientStatus::InProgress : RecipientStatus::Pending;
}

void OstrelApp::save_config() {
  // A file the start could not take whole is written over only once its copy is kept.
  if (config_copy_pending_) {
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
