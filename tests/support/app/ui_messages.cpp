#include "support/app/ui_messages.h"

#include "core/overloaded.h"

namespace ostrel::test {

SentToUi take_sent(core::Receiver<gui::UiMsg>& rx) {
  SentToUi sent;
  for (gui::UiMsg& msg : rx.drain()) {
    sent.final_is_last = !std::holds_alternative<gui::UiMsg::Log>(msg.value);
    std::visit(core::Overloaded{
                   [&](gui::UiMsg::Log& log) { sent.logs.push_back(std::move(log.text)); },
                   [&](gui::UiMsg::Finished& f) { sent.finished.push_back(std::move(f)); },
                   [&](gui::UiMsg::AvitoFinished& f) { sent.avito.push_back(std::move(f)); },
               },
               msg.value);
  }
  return sent;
}

}  // namespace ostrel::test
