// The small enumerations the application state holds: the messenger, the state of one
// recipient, the main-window section, the site of the websites screen, the settings tab.
#pragma once

#include <cstdint>

#include "core/messenger_kind.h"

namespace ostrel::gui::app {

// The messenger chosen on the messengers screen.
enum class Messenger : uint8_t { WhatsApp = 0, Telegram = 1, Max = 2 };

// The engine numbers the messengers differently: WhatsApp 0, Max 1, Telegram 2.
core::MessengerKind messenger_kind(Messenger messenger);
Messenger messenger_of_kind(core::MessengerKind kind);

// The state of one recipient in phone_status and email_status.
enum class RecipientStatus : uint8_t { Pending = 0, InProgress = 1, Sent = 2, Failed = 3 };

// The main-window section, in sidebar order.
enum class Section : uint8_t { Messengers, Email, Websites, Autoresponder, Settings };

// The site of the websites screen (only Avito can be picked).
enum class Platform : uint8_t { Avito, Yula, Drom };

// The selected tab of the settings window and page.
enum class SettingsTab : uint8_t { Broadcast = 0, Connection = 1, General = 2 };

}  // namespace ostrel::gui::app
