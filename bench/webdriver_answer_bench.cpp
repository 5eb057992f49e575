// A driver's answer of one object with 100,000 members (about 1.5 MB): the time from the
// request to the looked-up member, through the client against a local HTTP server.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "automation/webdriver/client.h"

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include "support/servers/fixture_server.h"
#endif

namespace {

using namespace ostrel;
using gui::automation::AnswerJson;
using gui::automation::Json;

std::string wide_object(size_t members) {
  std::string out = "{";
  for (size_t i = 0; i < members; ++i) out += fmt::format("{}\"member{}\":{}", i ? "," : "", i, i);
  return out + "}";
}

#ifdef OSTREL_HAVE_TEST_SUPPORT
void BM_ScriptAnswerOf100000Members(benchmark::State& state) {
  test::FixtureServer server(test::FixtureServer::Scheme::kHttp);
  server.route_text("/session", R"({"value":{"sessionId":"s1","capabilities":{}}})");
  server.route_text("/session/s1", R"({"value":null})");
  const std::string answer = "{\"value\":" + wide_object(100'000) + "}";
  server.route_bytes("/session/s1/execute/sync", answer);
  auto session = gui::automation::new_webdriver_session(server.origin(), Json::object());
  if (!session.ok()) {
    state.SkipWithError(session.error().full().c_str());
    return;
  }
  for (auto _ : state) {
    auto value = (*session)->execute_script("return 1;", Json::array());
    if (!value.ok() || value->at("member99999") != 99'999) {
      state.SkipWithError("wrong answer");
      return;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ScriptAnswerOf100000Members)->Unit(benchmark::kMillisecond);
#endif

// The parse alone, in the type answers take and, for comparison, in the insertion-ordered type
// (its member lookup is linear, so a parse is quadratic in the members of one object).
template <typename JsonType>
void BM_Parse(benchmark::State& state) {
  const std::string text = wide_object(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(JsonType::parse(text));
}
BENCHMARK_TEMPLATE(BM_Parse, AnswerJson)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, Json)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
