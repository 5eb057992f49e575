// A source of uniform random integers, behind an interface so tests can script the draws.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace ostrel::core {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [0, n); n must be at least 1.
  virtual uint64_t below(uint64_t n) = 0;
};

// A uniform integer in [lo, hi] (hi below lo gives lo).
uint64_t random_in_range(RandomSource& rng, uint64_t lo, uint64_t hi);

// The system's generator, seeded from the operating system.
class SystemRandom final : public RandomSource {
 public:
  SystemRandom();
  uint64_t below(uint64_t n) override;

 private:
  std::mt19937_64 engine_;
};

// The calling thread's generator.
RandomSource& thread_random();

}  // namespace ostrel::core
