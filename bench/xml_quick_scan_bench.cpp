// The quick XML scanner on one very long text node and one very long attribute value, fed in
// the pieces the archive reader hands it: the time per byte stays the same as the piece grows.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xml_quick_scan.h"

namespace {

using namespace ostrel;

class CountingHandler : public core::XmlStreamHandler {
 public:
  core::Status start(const char*, const char**) override { return {}; }
  core::Status end(const char*) override { return {}; }
  core::Status text(const char*, size_t size) override {
    bytes += size;
    return {};
  }
  void restart() override { bytes = 0; }
  size_t bytes = 0;
};

void scan_in_pieces(benchmark::State& state, const std::string& doc) {
  constexpr size_t kPiece = 64 << 10;
  for (auto _ : state) {
    CountingHandler handler;
    core::XmlQuickScan quick(handler);
    auto outcome = core::XmlQuickScan::Outcome::Going;
    for (size_t at = 0; at < doc.size() && outcome == core::XmlQuickScan::Outcome::Going; at += kPiece) {
      outcome = quick.feed(doc.data() + at, std::min(kPiece, doc.size() - at));
    }
    if (outcome == core::XmlQuickScan::Outcome::Going) outcome = quick.finish();
    if (outcome != core::XmlQuickScan::Outcome::Going) state.SkipWithError("the scan gave up");
    benchmark::DoNotOptimize(handler.bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_QuickScanLongText(benchmark::State& state) {
  const std::string doc = "<si><t>" + std::string(static_cast<size_t>(state.range(0)) << 20, 'x') + "</t></si>";
  scan_in_pieces(state, doc);
}
BENCHMARK(BM_QuickScanLongText)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_QuickScanLongAttribute(benchmark::State& state) {
  const std::string doc = "<c r=\"" + std::string(static_cast<size_t>(state.range(0)) << 20, 'x') + "\"/>";
  scan_in_pieces(state, doc);
}
BENCHMARK(BM_QuickScanLongAttribute)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
