/*
 * Runs a program without a shell, with its stdout and stderr both appended to one log file, and
 * returns its exit code once it ends.
 */
#include "support/processes/run_program.h"

#include <stdexcept>

#include "os/child_process.h"

namespace ostrel::test {

int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& log) {
  auto out = gui::os::OutputFile::open_append(log);
  if (!out.ok()) throw std::runtime_error("cannot open " + log.string());
  // A second handle on the same log serves as stderr, so both streams land in that one file.
  auto err = out->duplicate();
  if (!err.ok()) throw std::runtime_error("cannot duplicate " + log.string());
  auto child = gui::os::ChildProcess::spawn(program, args, *out, *err);
  if (!child.ok()) throw std::runtime_error("cannot start " + program.string() + ": " + child.error().display());
  auto code = child->wait();
  if (!code.ok()) throw std::runtime_error("cannot wait for " + program.string());
  return *code;
}

}  // namespace ostrel::test
