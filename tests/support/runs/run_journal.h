// A journal for tests: keeps every line a run writes, in order.
#pragma once

#include <string>
#include <vector>

#include "automation/run_params.h"

namespace ostrel::test {

struct RunJournal {
  std::vector<std::string> lines;

  gui::automation::JournalSink sink() {
    return [this](std::string line) { lines.push_back(std::move(line)); };
  }
};

}  // namespace ostrel::test
