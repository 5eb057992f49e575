// The messenger of one broadcast, numbered as the engine numbers it.
#pragma once

#include <cstdint>

namespace ostrel::gui::automation {

enum class MessengerKind : std::uint8_t { WhatsApp = 0, Max = 1, Telegram = 2 };

}  // namespace ostrel::gui::automation
