// The local test servers' certificates name their address, 127.0.0.1, as an IP address.
// curl's Schannel back end (the Windows build's TLS) checks the host only against a
// certificate's DNS names, so every TLS connection to them fails there ("CertGetNameString()
// failed to match connection hostname (127.0.0.1)"): such cases skip on Windows, saying why.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define OSTREL_NEEDS_TLS_TO_AN_IP_ADDRESS()                                                             \
  GTEST_SKIP() << "TLS to the local server at 127.0.0.1: curl's Schannel checks the host against the " \
                  "certificate's DNS names only"
#else
#define OSTREL_NEEDS_TLS_TO_AN_IP_ADDRESS() static_cast<void>(0)
#endif

namespace ostrel::test {

// Whether a case over TLS to the local server can run (for tables mixing plain and TLS cases).
inline bool tls_to_an_ip_address_runs() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

}  // namespace ostrel::test
