/*
 * Translates between the GUI's messenger enumeration and the engine's, whose numbering differs, by
 * matching names rather than numeric values.
 */
#include "app/choices.h"

namespace ostrel::gui::app {

// WhatsApp breaks out of the switch to the shared return, so a value outside the three enumerators
// also maps to WhatsApp.
core::MessengerKind messenger_kind(Messenger messenger) {
  switch (messenger) {
    case Messenger::Telegram:
      return core::MessengerKind::Telegram;
    case Messenger::Max:
      return core::MessengerKind::Max;
    case Messenger::WhatsApp:
      break;
  }
  return core::MessengerKind::WhatsApp;
}

// Mirrors messenger_kind: any kind other than Telegram or Max yields WhatsApp.
Messenger messenger_of_kind(core::MessengerKind kind) {
  switch (kind) {
    case core::MessengerKind::Telegram:
      return Messenger::Telegram;
    case core::MessengerKind::Max:
      return Messenger::Max;
    case core::MessengerKind::WhatsApp:
      break;
  }
  return Messenger::WhatsApp;
}

}  // namespace ostrel::gui::app
