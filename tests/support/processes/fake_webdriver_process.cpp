/*
 * Starts the fake WebDriver as a child group on a free port of 127.0.0.1. Its mode and browser
 * version go through environment variables, and everything it prints goes to the output file. The
 * function then waits for it to answer before returning the handle, and printed() rereads that
 * file.
 */
#include "support/processes/fake_webdriver_process.h"

#include <chrono>
#include <stdexcept>

#include "support/browser/browser_harness.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/servers/free_port.h"

namespace ostrel::test {

std::string FakeWebDriver::printed() const { return read_all(output); }

FakeWebDriver start_fake_webdriver(const std::filesystem::path& output, const std::string& mode,
                                   const std::string& browser_version) {
  FakeWebDriver fake;
  fake.port = free_port();
  fake.url = "http://127.0.0.1:" + std::to_string(fake.port);
  fake.output = output;
  ChildOptions options;
  options.argv = {::ostrel::test::build_paths::fake_webdriver_exe(), "--port=" + std::to_string(fake.port)};
  options.env = {{"OSTREL_FAKE_DRIVER_MODE", mode}, {"OSTREL_FAKE_DRIVER_BROWSER", browser_version}};
  options.output = output;
  fake.process = std::make_unique<ChildGroup>(options);
  // Ten seconds without an answer throws, and the local fake and its child group are destroyed
  // with the throw.
  if (!wait_driver_ready(fake.url, std::chrono::seconds(10)))
    throw std::runtime_error("the stand-in WebDriver did not answer on port " + std::to_string(fake.port));
  return fake;
}

}  // namespace ostrel::test
