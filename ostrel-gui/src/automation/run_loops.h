// The loops that a run's entry point hands its open session to: the messenger broadcast and
// the Avito outreach. Behind an interface so tests can put their own in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/run_context.h"
#include "automation/run_dependencies.h"
#include "automation/run_params.h"
#include "automation/webdriver/session.h"
#include "core/avito_report.h"
#include "core/report.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The records of an Avito run and the links of the sellers written to in it. A run that ends
// on an error keeps what it did before, so the sellers already written to still reach the ledger.
struct AvitoRunResult {
  std::vector<core::AvitoRecord> records;
  std::vector<std::string> new_keys;
  std::optional<core::Error> failure;  // the error the run ended on

  static AvitoRunResult failed(core::Error error) { return {{}, {}, std::move(error)}; }
  bool ok() const { return !failure.has_value(); }
  const core::Error& error() const { return *failure; }
};

// The records of a broadcast in processing order and, when the run ended on an error, that
// error: the records made before it are kept, so the caller can still count and report them.
struct BroadcastResult {
  std::vector<core::DeliveryRecord> records;
  std::optional<core::Error> failure;

  BroadcastResult() = default;
  BroadcastResult(std::vector<core::DeliveryRecord> done) : records(std::move(done)) {}
  BroadcastResult(core::Error error) : failure(std::move(error)) {}
  BroadcastResult(core::Error error, std::vector<core::DeliveryRecord> done)
      : records(std::move(done)), failure(std::move(error)) {}

  bool ok() const { return !failure.has_value(); }
  const core::Error& error() const { return *failure; }
};
using AvitoResult = AvitoRunResult;

class RunLoops {
 public:
  virtual ~RunLoops() = default;
  virtual BroadcastResult broadcast(const BroadcastParams& params, WebDriverSession& session,
                                    const RunContext& run) = 0;
  virtual AvitoResult avito(const AvitoParams& params, WebDriverSession& session, const RunContext& run) = 0;
};

// The product's loops: broadcast_loop and avito_loop.
RunLoops& product_run_loops();

// The messenger broadcast over the open session.
BroadcastResult broadcast_loop(const BroadcastParams& params, WebDriverSession& session, const RunContext& run);

// The Avito outreach over the open session.
AvitoResult avito_loop(const AvitoParams& params, WebDriverSession& session, const RunContext& run);

}  // namespace ostrel::gui::automation
