// What the messenger and Avito workers have sent to the UI channel, taken without pumping
// the state, so a test sees the messages before the per-frame update turns them into outputs.
#pragma once

#include <string>
#include <vector>

#include "app/messages.h"
#include "core/channel.h"

namespace ostrel::test {

struct SentToUi {
  std::vector<std::string> logs;                      // UiMsg::Log texts, in order
  std::vector<gui::app::UiMsg::Finished> finished;    // UiMsg::Finished, in order
  std::vector<gui::app::UiMsg::AvitoFinished> avito;  // UiMsg::AvitoFinished, in order
  bool final_is_last = false;                         // the last message taken is a final one

  size_t finals() const { return finished.size() + avito.size(); }
};

// Takes everything waiting on the channel.
SentToUi take_sent(core::Receiver<gui::app::UiMsg>& rx);

}  // namespace ostrel::test
