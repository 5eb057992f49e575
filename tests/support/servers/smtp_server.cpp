/*
 * Runs smtp_server.py in its own temporary folder and takes its port from the first output line.
 * The letters it stores there, as mail/N.json and mail/N.eml numbered from 1, are read back.
 */
#include "support/servers/smtp_server.h"

#include <fstream>
#include <stdexcept>

#include "core/fs_path.h"
#include "support/files/build_paths.h"

namespace ostrel::test {
namespace {

std::string support_script(const char* name) {
  return std::string(::ostrel::test::build_paths::source_dir()) + "/tests/support/servers/" + name;
}

}  // namespace

SmtpServer::SmtpServer(const std::string& mode, const std::string& user, const std::string& password) {
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{kPython, support_script("smtp_server.py"), mode,
                                                                     core::path_to_utf8(dir_.path()), user, password});
  // A line that is not a number makes stoi throw out of the constructor.
  port_ = static_cast<uint16_t>(std::stoi(process_->read_line()));
}

std::vector<nlohmann::json> SmtpServer::messages() const {
  std::vector<nlohmann::json> out;
  for (size_t n = 1;; ++n) {
    std::ifstream in(dir_.path() / "mail" / (std::to_string(n) + ".json"));
    // Stops at the first missing number, so a gap hides any later letters.
    if (!in) break;
    out.push_back(nlohmann::json::parse(in));
  }
  return out;
}

std::string SmtpServer::raw_message(size_t index) const {
  // index is zero-based: index 0 reads 1.eml.
  return read_all(dir_.path() / "mail" / (std::to_string(index + 1) + ".eml"));
}

std::vector<nlohmann::json> summarize_letters(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> argv{kPython, support_script("mail_summary.py")};
  for (const auto& f : files) argv.push_back(core::path_to_utf8(f));
  // The script's whole output is parsed as JSON; a parse failure throws.
  const auto parsed = nlohmann::json::parse(run_and_capture(argv));
  return std::vector<nlohmann::json>(parsed.begin(), parsed.end());
}

}  // namespace ostrel::test
