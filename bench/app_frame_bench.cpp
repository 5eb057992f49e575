// The UI thread's share of a run: journal lines (parsed, kept within the cap, filed per
// line), a frame that drains a burst of worker messages, and the end of a 1,000-recipient
// broadcast (counter, report, reject list, history).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"

namespace {

using namespace ostrel;

struct App {
  test::TempDir dir;
  test::AppFakes fakes{dir / "data"};
  std::unique_ptr<gui::app::OstrelApp> state;
  App() {
    test::write_config(dir / "data", test::quiet_config());
    state = fakes.create();
    for (int i = 0; i < 1000; ++i) {
      state->phones.push_back(fmt::format("9{:09}", i));
      state->phone_status.push_back(gui::app::RecipientStatus::Pending);
    }
  }
};

void BM_AppendLog(benchmark::State& st) {
  App app;
  size_t i = 0;
  for (auto _ : st) {
    app.state->append_log(fmt::format("Отправлено: 9{:09}", i % 1000));
    ++i;
  }
  st.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_AppendLog);

void BM_PumpBurstOfLines(benchmark::State& st) {
  App app;
  const int burst = static_cast<int>(st.range(0));
  for (auto _ : st) {
    for (int i = 0; i < burst; ++i)
      app.state->ui_tx.send(gui::app::UiMsg{gui::app::UiMsg::Log{fmt::format("[{}/{}] 9{:09}", i, burst, i)}});
    app.state->pump(app.fakes.ui);
  }
  st.SetItemsProcessed(st.iterations() * burst);
}
BENCHMARK(BM_PumpBurstOfLines)->Arg(100)->Arg(1000);

void BM_EndOfBroadcast(benchmark::State& st) {
  App app;
  std::vector<core::DeliveryRecord> records;
  for (int i = 0; i < 1000; ++i)
    records.push_back({fmt::format("9{:09}", i), i % 10 == 0 ? "чат не открылся" : "", "10:00:00", i % 10 != 0});
  for (auto _ : st) {
    app.state->ui_tx.send(gui::app::UiMsg{gui::app::UiMsg::Finished{records, std::nullopt}});
    app.state->pump(app.fakes.ui);
  }
}
BENCHMARK(BM_EndOfBroadcast)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
