#include "app/choices.h"

namespace ostrel::gui {

std::string_view messenger_label(Messenger messenger) {
  switch (messenger) {
    case Messenger::Telegram:
      return "Telegram";
    case Messenger::Max:
      return "Max";
    case Messenger::WhatsApp:
      break;
  }
  return "WhatsApp";
}

std::string_view messenger_file_value(Messenger messenger) {
  switch (messenger) {
    case Messenger::Telegram:
      return "telegram";
    case Messenger::Max:
      return "max";
    case Messenger::WhatsApp:
      break;
  }
  return "wa";
}

}  // namespace ostrel::gui
