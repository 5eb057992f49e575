// DPAPI protection for the current user (CryptProtectData, crypt32).
#include <windows.h>

#include <limits>
#include <string>

#include "core/platform/secret_protector.h"
#include "core/platform/win_error.h"

namespace ostrel::core::platform {
namespace {

class DpapiSecretProtector final : public SecretProtector {
 public:
  Result<std::string> protect(std::string_view plain) override {
    // DATA_BLOB lengths are DWORD, so longer input is refused before the cast.
    if (plain.size() > std::numeric_limits<DWORD>::max()) return make_error("secret is too long");
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    // The description string is stored inside the blob. CRYPTPROTECT_UI_FORBIDDEN makes the call
    // fail rather than show a prompt.
    if (!CryptProtectData(&in, L"smtp_password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      return make_error(win_error_text(GetLastError()));
    }
    std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The system allocates out.pbData; its bytes are copied into the string, then freed with
    // LocalFree.
    LocalFree(out.pbData);
    return blob;
  }

  Result<std::string> unprotect(std::string_view blob) override {
    if (blob.size() > std::numeric_limits<DWORD>::max()) return make_error("protected secret is damaged");
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      return make_error(win_error_text(GetLastError()));
    }
    std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The decrypted bytes are wiped before the system buffer is freed; the returned string holds
    // its own copy.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
  }
};

}  // namespace

SecretProtector& user_secret_protector() {
  // One shared protector, built on first use.
  static DpapiSecretProtector protector;
  return protector;
}

}  // namespace ostrel::core::platform
