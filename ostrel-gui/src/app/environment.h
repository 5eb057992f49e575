// The process environment as the application reads it at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::gui::app {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value when it is set and valid UTF-8; none otherwise.
  virtual std::optional<std::string> get(std::string_view name) const = 0;
};

class SystemEnvironment final : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
};

}  // namespace ostrel::gui::app
