// The web clients the broadcasts drive. Deployment constants: the real addresses are the
// defaults here and nowhere else; tests point them at a local server.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::automation {

struct MessengerSites {
  std::string whatsapp = "https://web.whatsapp.com";  // site root; chats at "/send?phone=…"
  std::string max = "https://web.max.ru";             // site root
  std::string telegram = "https://web.telegram.org";  // site root; the client lives under "/k/"
};

// The host of an address ("web.whatsapp.com" of "https://web.whatsapp.com/send?…").
std::string url_host(std::string_view url);

}  // namespace ostrel::gui::automation
