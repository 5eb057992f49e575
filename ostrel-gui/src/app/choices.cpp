#include "app/choices.h"

namespace ostrel::gui {

automation::MessengerKind messenger_kind(Messenger messenger) {
  switch (messenger) {
    case Messenger::Telegram:
      return automation::MessengerKind::Telegram;
    case Messenger::Max:
      return automation::MessengerKind::Max;
    case Messenger::WhatsApp:
      break;
  }
  return automation::MessengerKind::WhatsApp;
}

Messenger messenger_of_kind(automation::MessengerKind kind) {
  switch (kind) {
    case automation::MessengerKind::Telegram:
      return Messenger::Telegram;
    case automation::MessengerKind::Max:
      return Messenger::Max;
    case automation::MessengerKind::WhatsApp:
      break;
  }
  return Messenger::WhatsApp;
}

}  // namespace ostrel::gui
