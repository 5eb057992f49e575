// Who a piece of text names as messenger recipients: a line of a phone list, a cell of a
// workbook, a line or a cell of a refusers' file. The phone list and the refusers' file read
// with this one reader, so whoever a list would take from a text, a refusers' file holding that
// text keeps from being written to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::core {

// How firmly a text names a recipient.
enum class Reading : uint8_t {
  // A list takes it: a phone number in any spelling (a date, a time, a count, a sum or a word
  // beside it left out), a link to a phone's chat, and with user names "@name" and a t.me/ link.
  Listed,
  // A list does not take it, but the text may mean it: the text as an entry typed into the list
  // would be sent to it, a run of its digits is a number (a tax or order number, digits in a link
  // or an address, part of a longer run), or with user names a word among others is one as
  // user names are written ("ivan_petrov — отписался").
  Spelled,
  // With user names: a plain Latin word among others that may be a Telegram user name.
  Word,
};

struct FoundRecipient {
  std::string identity;  // as recipient_identity gives it
  Reading reading = Reading::Listed;
};

struct TextRecipients {
  // The listed recipients in the order written, then the others; each identity once, at its
  // firmest reading.
  std::vector<FoundRecipient> found;
  // No one is listed, though the text holds the digits of a phone (seven or more together).
  bool unread_digits = false;
  // A number a spreadsheet wrote with an exponent ("7,9E+10"), as written: its digits are lost.
  std::optional<std::string> exponent;

  bool lists_anyone() const;
  // Anyone but a Word.
  bool names_anyone() const;
};

// The recipients of one piece of text. Numbers: runs of digit groups joined as a number is
// written ("+7 (900) 111-22-33"), each run read whole when it is a number, else as the numbers
// within it (several side by side, or one beside a short number: "8 900 111-22-33 2"); in
// full-number mode a number inside a longer text has 10 to 15 digits. Dates, days with months
// and times of day join no number; digits after a tax, order or account label ("ИНН 7701234567",
// "Заказ №4512") and in links and e-mail addresses are not listed. With `listed_only` the
// others are not looked for.
TextRecipients find_recipients(std::string_view text, bool full_number_mode, bool user_names, bool listed_only = false);

// The recipient the text would be sent to as an entry typed into the list, when it is a number
// or (with `user_names`) a user name: its identity.
std::optional<std::string> typed_recipient(std::string_view entry, bool full_number_mode, bool user_names);

// The identities a list takes from the text, in the order written.
std::vector<std::string> listed_recipients(std::string_view text, bool full_number_mode, bool user_names);

}  // namespace ostrel::core
