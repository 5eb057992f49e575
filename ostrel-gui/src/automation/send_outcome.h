// The result of one attempt to deliver a message to one recipient in a messenger page.
#pragma once

#include <string>

namespace ostrel::gui::automation {

struct SendOutcome {
  // Unconfirmed: the send control was pressed but the page cannot tell whether the message
  // went; never tried again.
  enum class Kind { Sent, CheckOnly, Invalid, Temporary, Unconfirmed };
  Kind kind = Kind::Sent;
  std::string text;  // CheckOnly: the note; Invalid, Temporary, Unconfirmed: the reason

  static SendOutcome sent() { return {Kind::Sent, {}}; }
  static SendOutcome check_only(std::string note) { return {Kind::CheckOnly, std::move(note)}; }
  static SendOutcome invalid(std::string reason) { return {Kind::Invalid, std::move(reason)}; }
  static SendOutcome temporary(std::string reason) { return {Kind::Temporary, std::move(reason)}; }
  static SendOutcome unconfirmed(std::string reason) { return {Kind::Unconfirmed, std::move(reason)}; }

  bool operator==(const SendOutcome&) const = default;
};

}  // namespace ostrel::gui::automation
