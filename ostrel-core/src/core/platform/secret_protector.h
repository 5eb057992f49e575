// Protection of secrets at rest (the SMTP password in config.toml) for the current user.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core::platform {

class SecretProtector {
 public:
  virtual ~SecretProtector() = default;
  // Turns the plain secret into an opaque blob that only this user can turn back.
  virtual Result<std::string> protect(std::string_view plain) = 0;
  // Turns a blob made by protect() back into the plain secret.
  virtual Result<std::string> unprotect(std::string_view blob) = 0;
};

// The operating system's protection for the current user: DPAPI on Windows; elsewhere
// libsodium secretbox with a random per-user key kept in a 0600 file under the user's
// configuration folder, created on first protect().
SecretProtector& user_secret_protector();

#ifndef _WIN32
// Where the key file of user_secret_protector() lives: $XDG_CONFIG_HOME (when absolute)
// or $HOME/.config, then "velisto/secret.key". Read from the environment on every call.
Result<std::filesystem::path> user_secret_key_path();
#endif

}  // namespace ostrel::core::platform
