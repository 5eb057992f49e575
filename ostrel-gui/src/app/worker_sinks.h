// The callbacks through which the run workers reach the UI thread: each line or event is
// sent on a channel and followed by a repaint request. A send the UI no longer takes (the
// application is closing) is dropped; the repaint request is still made.
#pragma once

#include <string>
#include <string_view>

#include "app/messages.h"
#include "app/ui_context.h"
#include "automation/run_params.h"
#include "core/channel.h"
#include "driver_manager/process.h"
#include "email_send/campaign.h"

namespace ostrel::gui::app {

// The journal of a messenger or Avito run: every line as UiMsg::Log, unchanged.
automation::JournalSink make_journal_sink(core::Sender<UiMsg> tx, UiContext ui);

// Provisioning lines as UiMsg::Log with `prefix` before each ("[перед рассылкой] ", "[драйвер] ").
driver_manager::DriverLogSink make_driver_log_sink(core::Sender<UiMsg> tx, UiContext ui, std::string prefix);

// Campaign events: EmailMsg::Status when the event carries one, then EmailMsg::Log.
email_send::EmailEventSink make_email_event_sink(core::Sender<EmailMsg> tx, UiContext ui);

}  // namespace ostrel::gui::app
