// Spintax: "{Здравствуйте|Добрый день}" gives one of the alternatives, chosen at random per call.
//
// Characters: "\" makes the next character plain text, "{" opens a group, "|" starts a new
// alternative of the current level, "}" closes the level and chooses one of its alternatives.
// Malformed text is never rejected: an unclosed "{" ends with the text, a "}" with no "{" ends
// the expansion, and a "|" outside braces splits the whole text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_source.h"

namespace ostrel::core {

struct SpintaxExpansion {
  std::string text;  // UTF-8
  size_t index = 0;  // the character index at which reading stopped
};

// One option chosen uniformly (one draw below the option count); an empty text, without a draw,
// for an empty list.
std::string pick(std::vector<std::string> options, RandomSource& rng);

// Expands the characters from `start` up to the "}" that closes this level (the index returned
// is just past it) or up to the end of the text (the index returned is its length). A start
// outside the text gives an empty text and the start itself. Nesting depth is bounded only by memory.
SpintaxExpansion expand_at(std::u32string_view chars, size_t start, RandomSource& rng);

// The whole UTF-8 text expanded from its first character.
std::string expand(std::string_view text, RandomSource& rng);

}  // namespace ostrel::core
