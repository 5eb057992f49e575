// A random source that answers with scripted draws and records each range asked for.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

#include "core/random_source.h"

namespace ostrel::test {

class ScriptedRandom final : public core::RandomSource {
 public:
  explicit ScriptedRandom(std::vector<uint64_t> draws = {}) : draws_(draws.begin(), draws.end()) {}

  uint64_t below(uint64_t n) override {
    asked.push_back(n);
    if (draws_.empty()) return 0;
    const uint64_t v = draws_.front();
    draws_.pop_front();
    if (v >= n) throw std::out_of_range("scripted draw out of range");
    return v;
  }

  std::vector<uint64_t> asked;  // the n of every call, in order

 private:
  std::deque<uint64_t> draws_;
};

}  // namespace ostrel::test
