/*
 * Drains every UI message waiting on the channel in one go. Each message is sorted by kind into
 * log texts, broadcast finishes and Avito finishes, keeping the order within each kind.
 */
#include "support/app/ui_messages.h"

#include "core/overloaded.h"

namespace ostrel::test {

SentToUi take_sent(core::Receiver<gui::app::UiMsg>& rx) {
  SentToUi sent;
  for (gui::app::UiMsg& msg : rx.drain()) {
    // This flag is overwritten for each message, so it ends up describing only the last one. An
    // empty channel leaves it false.
    sent.final_is_last = !std::holds_alternative<gui::app::UiMsg::Log>(msg.value);
    std::visit(core::Overloaded{
                   [&](gui::app::UiMsg::Log& log) { sent.logs.push_back(std::move(log.text)); },
                   [&](gui::app::UiMsg::Finished& f) { sent.finished.push_back(std::move(f)); },
                   [&](gui::app::UiMsg::AvitoFinished& f) { sent.avito.push_back(std::move(f)); },
               },
               msg.value);
  }
  return sent;
}

}  // namespace ostrel::test
