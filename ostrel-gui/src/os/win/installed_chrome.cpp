/*
 * Finds the browser version that SystemChromeVersion reports by reading the version value under a
 * BLBeacon key. It tries the per-user key first, then the machine key, then the machine key's
 * 32-bit view. The first non-empty value wins and is returned as UTF-8.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "core/platform/win_error.h"
#include "os/installed_chrome.h"

namespace ostrel::gui::os {
namespace {

// The string value, none when the key cannot be opened or the value cannot be read.
std::optional<std::wstring> read_string_value(HKEY root, const wchar_t* subkey, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::optional<std::wstring> result;
  DWORD bytes = 0;
  // The first call only asks for the size in bytes; RRF_RT_REG_SZ rejects values of any other
  // type.
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) == ERROR_SUCCESS && bytes > 0) {
    // One wide character more than the value needs keeps the buffer terminated; 10 bytes give room
    // for 6 characters.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    // If the value grows between the two calls, this read fails and none is returned.
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) == ERROR_SUCCESS) {
      result = std::wstring(buffer.data());
    }
  }
  RegCloseKey(key);
  return result;
}

}  // namespace

std::optional<std::string> SystemChromeVersion::installed_version() {
  struct Place {
    HKEY root;
    const wchar_t* subkey;
  };
  const Place places[] = {
      {HKEY_CURRENT_USER, L"Software\\Google\\Chrome\\BLBeacon"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Google\\Chrome\\BLBeacon"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Google\\Chrome\\BLBeacon"},
  };
  for (const auto& place : places) {
    const auto value = read_string_value(place.root, place.subkey, L"version");
    if (value && !value->empty()) return core::platform::wide_to_utf8(*value);
  }
  return std::nullopt;
}

}  // namespace ostrel::gui::os
