/*
 * Reads a workbook back as JSON by running the Python reader script on it in a child process and
 * collecting its standard output through a pipe; any failure adds a test failure and returns a
 * null value.
 */
#include "support/xlsx_readback.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ostrel::test {

nlohmann::json inspect_xlsx(const std::filesystem::path& workbook) {
  const std::string script = std::string(OSTREL_SOURCE_DIR) + "/tests/support/xlsx_readback.py";
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/usr/bin/python3", "python3", script.c_str(), workbook.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end so read sees end of file once the child exits.
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "openpyxl could not read " << workbook << " (exit " << WEXITSTATUS(status) << ")";
    return nullptr;
  }
  return nlohmann::json::parse(text);
}

}  // namespace ostrel::test
