// What the worker and background threads send to the UI thread. Errors cross as display
// texts, never as error objects.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/choices.h"
#include "app/messages_fwd.h"
#include "app/outcome.h"
#include "core/avito_report.h"
#include "core/report.h"
#include "core/result.h"
#include "os/child_process.h"

namespace ostrel::gui::app {

// A broadcast has ended: the records it brings and, when it broke off, the error's text.
// A run may end with an error and still bring the records collected before it.
struct BroadcastFinished {
  std::vector<core::DeliveryRecord> records;
  std::optional<std::string> error;

  static BroadcastFinished failed(std::string text) { return {{}, std::move(text)}; }
};

// An Avito run has ended: its records, the seller keys written to in this run, and the
// error's text when it broke off.
struct AvitoFinished {
  std::vector<core::AvitoRecord> records;
  std::vector<std::string> keys;
  std::optional<std::string> error;

  static AvitoFinished failed(std::string text) { return {{}, {}, std::move(text)}; }
};

// An e-mail campaign has ended: records (the address in the phone field, the error in the
// comment) and, when it broke off, the error's text.
struct EmailFinished {
  std::vector<core::DeliveryRecord> records;
  std::optional<std::string> error;

  static EmailFinished failed(std::string text) { return {{}, std::move(text)}; }
  static EmailFinished of(core::Result<std::vector<core::DeliveryRecord>> result) {
    if (!result.ok()) return failed(result.error().display());
    return {std::move(result).value(), std::nullopt};
  }
};

// From the messenger and Avito workers.
struct UiMsg {
  // One journal line.
  struct Log {
    std::string text;
  };
  using Finished = BroadcastFinished;
  using AvitoFinished = gui::app::AvitoFinished;

  std::variant<Log, Finished, AvitoFinished> value;
};

// From the e-mail campaign worker, its event sink and the SMTP test worker.
struct EmailMsg {
  // A letter is being sent (InProgress), was sent (Sent) or failed (Failed).
  struct Status {
    size_t index = 0;
    RecipientStatus status = RecipientStatus::Pending;
  };
  struct Log {
    std::string text;
  };
  using Finished = EmailFinished;
  struct SmtpTestResult {
    Outcome outcome;
  };

  std::variant<Status, Log, Finished, SmtpTestResult> value;
};

// From the start-up driver bootstrap: any number of Log lines, then one Ready or Failed.
struct DriverSetupMsg {
  // The driver is available; the process when the bootstrap started it itself.
  struct Ready {
    std::optional<os::ChildProcess> process;
  };
  struct Failed {
    std::string text;
  };
  struct Log {
    std::string text;
  };

  std::variant<Ready, Failed, Log> value;
};

}  // namespace ostrel::gui::app
