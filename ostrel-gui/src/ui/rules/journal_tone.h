// The colour class of a journal line in the journal window.
#pragma once

#include <string_view>

namespace ostrel::gui::ui::rules {

enum class JournalTone { Failure, Success, Heading, Plain };

// The first matching rule wins: failures, then successes, then progress and start lines;
// comparisons are byte-exact and case-sensitive.
JournalTone journal_tone(std::string_view line);

}  // namespace ostrel::gui::ui::rules
