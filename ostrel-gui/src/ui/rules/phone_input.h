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

// The text the input takes after the user changed it to `typed`, or nothing when it stays
// as typed: "@" names, texts with a Latin letter and every text in full-number mode (where
// the mask would turn an international number into a Russian one) are kept.
std::optional<std::string> masked_input(std::string_view typed, bool full_number_mode);

}  // namespace ostrel::gui::ui::recipients
