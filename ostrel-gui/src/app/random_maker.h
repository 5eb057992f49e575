// Makes the fresh random source of each launch (AppServices::make_random).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/random_source.h"

namespace ostrel::gui::app {

class RandomMaker {
 public:
  using Make = std::function<std::unique_ptr<core::RandomSource>()>;

  explicit RandomMaker(Make make) : make_(std::move(make)) {}
  std::unique_ptr<core::RandomSource> operator()() const { return make_(); }

 private:
  Make make_;
};

}  // namespace ostrel::gui::app
