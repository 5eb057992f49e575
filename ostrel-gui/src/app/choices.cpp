#include "app/choices.h"

namespace ostrel::gui {

MessengerKind messenger_kind(Messenger messenger) {
  switch (messenger) {
    case Messenger::Telegram:
      return MessengerKind::Telegram;
    case Messenger::Max:
      return MessengerKind::Max;
    case Messenger::WhatsApp:
      break;
  }
  return MessengerKind::WhatsApp;
}

Messenger messenger_of_kind(MessengerKind kind) {
  switch (kind) {
    case MessengerKind::Telegram:
      return Messenger::Telegram;
    case MessengerKind::Max:
      return Messenger::Max;
    case MessengerKind::WhatsApp:
      break;
  }
  return Messenger::WhatsApp;
}

}  // namespace ostrel::gui
