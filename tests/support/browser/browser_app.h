// The application state for browser tests of whole broadcasts: settings that let the worker
// find the harness's driver already listening, real worker threads, and the product's
// engines in Chromium against a fake messenger site with pacing at a twentieth.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/runs/fast_pacing.h"

namespace ostrel::test {

class BrowserHarness;
class PageServer;

// Writes config.toml into `data_dir`: the harness's driver, provisioning on (the port answers),
// no persistent profile (the browser runs as another user), no notification, one-second pauses;
// then `adjust` changes what the test needs.
void write_browser_broadcast_config(const BrowserHarness& harness, const std::filesystem::path& data_dir,
                                    const std::function<void(core::AppConfig&)>& adjust = {});

// The state built from `fakes` with system threads and the product's engines on `site` for
// every messenger; the engines wait through `pacing`, which must outlive the state.
std::unique_ptr<gui::app::OstrelApp> create_browser_broadcast_app(AppFakes& fakes, const PageServer& site,
                                                                  FastPacing& pacing);

}  // namespace ostrel::test
