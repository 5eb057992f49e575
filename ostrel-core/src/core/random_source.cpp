/*
 * SystemRandom draws from a 64-bit Mersenne Twister seeded with four random_device values.
 * thread_random gives each thread its own instance, created on first use, so threads share no
 * generator state.
 */
#include "core/random_source.h"

namespace ostrel::core {

uint64_t random_in_range(RandomSource& rng, uint64_t lo, uint64_t hi) {
  if (hi <= lo) return lo;
  const uint64_t span = hi - lo;
  // Here span + 1 would wrap to 0.
  if (span == UINT64_MAX) return lo + rng.below(UINT64_MAX);
  return lo + rng.below(span + 1);
}

SystemRandom::SystemRandom() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  engine_.seed(seq);
}

uint64_t SystemRandom::below(uint64_t n) {
  // Values 0 and 1 give 0 without touching the engine.
  if (n <= 1) return 0;
  return std::uniform_int_distribution<uint64_t>(0, n - 1)(engine_);
}

RandomSource& thread_random() {
  thread_local SystemRandom rng;
  return rng;
}

}  // namespace ostrel::core
