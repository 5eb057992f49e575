/*
 * Times spintax expansion on three inputs: a typical message of brace groups, that message
 * repeated to 1 MiB, and a million nested groups. Each benchmark reports throughput against its
 * input's size.
 */
#include <benchmark/benchmark.h>

#include "core/random_source.h"
#include "core/spintax.h"

namespace {

// Besides the groups, it contains backslash-escaped braces and a four-byte emoji.
const std::string kMessage =
    "{Здравствуйте|Добрый день|Привет}, {друг|коллега}! {Хочу предложить|Предлагаю} вам "
    "{нашу новую услугу|новое предложение} — {скидку 20%|бесплатную доставку} до конца месяца. "
    "{Напишите|Ответьте}, если {интересно|хотите узнать подробнее}. \\{без спама\\} 🎉";

void BM_ExpandTypicalMessage(benchmark::State& state) {
  ostrel::core::SystemRandom rng;
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::core::expand(kMessage, rng));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMessage.size()));
}
BENCHMARK(BM_ExpandTypicalMessage);

void BM_ExpandLongText_1MiB(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += kMessage + "\n";
  ostrel::core::SystemRandom rng;
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::core::expand(text, rng));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandLongText_1MiB)->Unit(benchmark::kMillisecond);

void BM_ExpandMillionNestedGroups(benchmark::State& state) {
  std::string text;
  // A million "{a|" openers followed by "b" and a million closing braces, 4,000,001 bytes in all.
  for (int k = 0; k < 1'000'000; ++k) text += "{a|";
  text += "b" + std::string(1'000'000, '}');
  ostrel::core::SystemRandom rng;
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::core::expand(text, rng));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandMillionNestedGroups)->Unit(benchmark::kMillisecond);

}  // namespace
