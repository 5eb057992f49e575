// Local SMTP servers for the tests (aiosmtpd and raw stubs, see smtp_server.py), and the
// description of letters by Python's email package (mail_summary.py).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/files/temp_dir.h"
#include "support/processes/child_process.h"

namespace ostrel::test {

class SmtpServer {
 public:
  // mode: plain, utf8, starttls, implicit, noauth, nostarttls, slowdata, dropdata, stalldata, stall,
  // silent, noop502, noquit, stallbody (smtp_server.py tells each).
  explicit SmtpServer(const std::string& mode, const std::string& user = "user",
                      const std::string& password = "secret");

  uint16_t port() const { return port_; }
  // The server's self-signed certificate (TLS modes), to be trusted as the CA file.
  std::filesystem::path ca_file() const { return dir_.path() / "cert.pem"; }
  // The letters received so far, in order: {mail_from, rcpt_tos, authenticated, tls, summary}.
  std::vector<nlohmann::json> messages() const;
  std::string raw_message(size_t index) const;
  // Waits up to 60 s for the server's mark `name` (accepted, data); false when it never came.
  bool wait_for_mark(const std::string& name) const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> process_;
  uint16_t port_ = 0;
};

// The summaries of mail_summary.py for letter files.
std::vector<nlohmann::json> summarize_letters(const std::vector<std::filesystem::path>& files);

// /usr/bin/python3: Debian's interpreter, which has aiosmtpd.
inline constexpr const char* kPython = "/usr/bin/python3";

}  // namespace ostrel::test
