// Success, or the display text of a failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ostrel::gui::app {

struct Outcome {
  std::optional<std::string> error;

  bool ok() const { return !error.has_value(); }
  static Outcome success() { return {}; }
  static Outcome failure(std::string text) { return {std::move(text)}; }
  bool operator==(const Outcome&) const = default;
};

}  // namespace ostrel::gui::app
