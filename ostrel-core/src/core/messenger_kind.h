// The messenger of one broadcast, numbered as the engine numbers it.
#pragma once

#include <cstdint>

namespace ostrel::core {

enum class MessengerKind : std::uint8_t { WhatsApp = 0, Max = 1, Telegram = 2 };

}  // namespace ostrel::core
