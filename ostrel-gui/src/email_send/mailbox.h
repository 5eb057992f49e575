// Mailbox and address parsing for letters: "addr@host" or "Name <addr@host>".
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::gui::email_send {

struct Mailbox {
  std::string name;  // display name, empty when none
  std::string address;
};

// A bare address (dot-atom local part, host name domain; UTF-8 allowed). Surrounding white
// space is ignored. Errors are short Russian texts naming the fault.
core::Result<std::string> parse_address(std::string_view text);

// A bare address, or a display name (plain or in double quotes) followed by the address in
// angle brackets.
core::Result<Mailbox> parse_mailbox(std::string_view text);

}  // namespace ostrel::gui::email_send
