// What the recipients card computes for its phone input and header: the live mask, the
// text the input keeps after a change, and the plural word of "номер".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::gui::ui::recipients {

// The live mask: the ASCII digits of the text, a leading 7 or 8 dropped, at most ten kept,
// written as "+7(900)123-45-67" as far as they go; no digits give the empty text.
std::string format_phone_mask(std::string_view text);

// "номер", "номера" or "номеров" for the count.
std::string_view plural_nomer(uint64_t count);

// What the input shows for a lone 7 or 8 typed into it: the code follows.
inline constexpr std::string_view kMaskPrefix = "+7(";

// The text the input takes after the user changed it to `typed`, or nothing when it stays
// as typed: "@" names, texts with a Latin letter and every text in full-number mode (where
// the mask would turn an international number into a Russian one) are kept. A lone 7 or 8
// becomes the prefix, so the next digit starts the code; the prefix alone (deleted back to)
// empties the field.
std::optional<std::string> masked_input(std::string_view typed, bool full_number_mode);

// The input names no recipient: blank, or the mask's prefix alone.
bool names_no_recipient(std::string_view input);

}  // namespace ostrel::gui::ui::recipients
