/*
 * Checks the spintax expander: pick chooses one option uniformly, expand resolves {a|b} groups,
 * escapes and top-level bars through a RandomSource, and expand_at does the same from a character
 * index and returns the text together with the index where it stopped. ScriptedRandom hands out
 * preset draws and records each range n it is asked for, so every case pins down both the output
 * and the order and size of the draws. A brute-force distribution tries every draw sequence to
 * check probabilities. The deep cases push a million levels, and a plain recursive version of the
 * rules is compared with the real one on random inputs, using recorders seeded alike.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/spintax.h"
#include "core/utf8.h"
#include "support/runs/scripted_random.h"

namespace ostrel::core {
namespace {

using Draws = std::vector<uint64_t>;

// The first draw 2 out of 3 selects "z", and the second draw 0 out of 2 selects the empty option,
// so an empty option is a valid result and not a failure.
TEST(SpintaxPick, UniformDrawOverAllOptions) {
  test::ScriptedRandom rng({2, 0});
  EXPECT_EQ(pick({"x", "y", "z"}, rng), "z");
  EXPECT_EQ(pick({"", "y"}, rng), "");
  EXPECT_EQ(rng.asked, (Draws{3, 2}));

  // An empty option list yields an empty string without asking the source for any draw.
  test::ScriptedRandom none;
  EXPECT_EQ(pick({}, none), "");
  EXPECT_TRUE(none.asked.empty());
}

// Each case checks the text and the exact sequence of ranges requested. A draw value indexes the
// options of the level that closes at that moment, counted from zero.
TEST(SpintaxExpand, ScriptedDraws) {
  struct Case {
    std::string text;
    Draws draws;
    std::string expected;
    Draws asked;  // the n of every draw, in order
  };
  const Case cases[] = {
      {"Привет, {друг|коллега}!", {0}, "Привет, друг!", {2}},
      {"Привет, {друг|коллега}!", {1}, "Привет, коллега!", {2}},
      {"{a|b}{c|d}", {1, 0}, "bc", {2, 2}},
      {"a|b", {1}, "b", {2}},
      {"Привет|Здравствуйте, {друг|коллега}", {1, 0}, "Привет", {2, 2}},
      {"Привет|Здравствуйте, {друг|коллега}", {1, 1}, "Здравствуйте, коллега", {2, 2}},
      // Each level chooses among its own options; the inner group is drawn first.
      {"{a|{b|c}}", {0, 0}, "a", {2, 2}},
      {"{a|{b|c}}", {1, 0}, "a", {2, 2}},
      {"{a|{b|c}}", {0, 1}, "b", {2, 2}},
      {"{a|{b|c}}", {1, 1}, "c", {2, 2}},
      {"{a|a|b}", {0}, "a", {3}},
      {"{a|a|b}", {1}, "a", {3}},
      {"{a|a|b}", {2}, "b", {3}},
      {"x{a}y", {}, "xay", {1}},  // a closed group draws even with one option
      {"{🎉|ё}", {0}, "🎉", {2}},
      // Escapes.
      {R"(\{a\|b\})", {}, "{a|b}", {}},
      {R"(\{a|b\})", {0}, "{a", {2}},
      {R"(\{a|b\})", {1}, "b}", {2}},
      {R"(a\\b)", {}, R"(a\b)", {}},
      {R"(abc\)", {}, R"(abc\)", {}},
      {R"(\\{a|b})", {1}, R"(\b)", {2}},
      {R"(\ё)", {}, "ё", {}},
      // Empty groups.
      {"{}", {}, "", {1}},
      {"{|}", {1}, "", {2}},
      // Unclosed braces end with the text; a level with one option there is not drawn.
      {"{a|b", {1}, "b", {2}},
      {"{abc", {}, "abc", {}},
      {"{{a|b}", {1}, "b", {2}},
      {"{a|{b", {0}, "a", {2}},
      {"{a|{b|c", {1, 0}, "a", {2, 2}},  // the inner level is resolved first
      // A top-level "}" ends the expansion; the rest is dropped.
      {"a}b", {}, "a", {1}},
      {"}", {}, "", {1}},
      {"a|b}c", {1}, "b", {2}},
      {"{a}}b{c|d}", {}, "a", {1, 1}},
      // A top-level "|" splits the whole text.
      {"|", {1}, "", {2}},
      {"a|", {1}, "", {2}},
      {"", {}, "", {}},
      {"\xFF{a}",
       {},
       "\xEF\xBF\xBD"
       "a",
       {1}},  // ill-formed UTF-8 reads as U+FFFD
  };
  // A fresh scripted source per case keeps the draws of one case from leaking into the next.
  for (const auto& c : cases) {
    test::ScriptedRandom rng(c.draws);
    EXPECT_EQ(expand(c.text, rng), c.expected) << c.text;
    EXPECT_EQ(rng.asked, c.asked) << c.text;
  }
}

// Every result with its probability, found by trying every sequence of draws.
std::map<std::string, double> distribution(const std::string& text) {
  // The first run only learns the ranges. The loop below then checks that every other draw
  // sequence asks for the same ranges, which a mixed-radix enumeration needs.
  test::ScriptedRandom probe;
  expand(text, probe);
  const Draws ranges = probe.asked;
  std::map<std::string, double> counts;
  size_t total = 1;
  for (uint64_t n : ranges) total *= n;
  // The code is read as a mixed-radix number whose first digit goes to the first draw. For
  // "{a|{b|c}}" the ranges are {2,2} and total is 4: code 1 gives draws {1,0}, which resolves to
  // "a", and code 2 gives {0,1}, which resolves to "b".
  for (size_t code = 0; code < total; ++code) {
    Draws draws;
    size_t rest = code;
    for (uint64_t n : ranges) {
      draws.push_back(rest % n);
      rest /= n;
    }
    test::ScriptedRandom rng(draws);
    // Each draw sequence carries weight 1/total, so results that several sequences reach add up,
    // as "a" does twice in "{a|a|b}".
    counts[expand(text, rng)] += 1.0 / static_cast<double>(total);
    EXPECT_EQ(rng.asked, ranges) << text;
  }
  return counts;
}

TEST(SpintaxExpand, Probabilities) {
  using Dist = std::map<std::string, double>;
  // "a" is reached by both inner outcomes when the outer draw is 0, so it gets 0.5. "b" and "c"
  // each need the outer draw 1 and their own inner draw, so they get 0.25 each.
  EXPECT_EQ(distribution("{a|{b|c}}"), (Dist{{"a", 0.5}, {"b", 0.25}, {"c", 0.25}}));
  EXPECT_EQ(distribution("{a|a|b}"), (Dist{{"a", 2.0 / 3.0}, {"b", 1.0 / 3.0}}));
  EXPECT_EQ(distribution("{a|b}{c|d}"), (Dist{{"ac", 0.25}, {"ad", 0.25}, {"bc", 0.25}, {"bd", 0.25}}));
}

// In "x{a}y" the characters sit at x=0, {=1, a=2, }=3 and y=4. Starting at 2 reads "a" up to the
// "}" at 3 and returns index 4, just past it. Starting at 4 reads "y" to the end and draws
// nothing. A start at or beyond the size comes back unchanged with empty text.
TEST(SpintaxExpandAt, StartIndices) {
  const std::u32string chars = U"x{a}y";
  struct Case {
    size_t start;
    std::string text;
    size_t index;
    Draws asked;
  };
  const Case cases[] = {
      {0, "xay", 5, {1}}, {1, "ay", 5, {1}}, {2, "a", 4, {1}}, {3, "", 4, {1}},
      {4, "y", 5, {}},    {5, "", 5, {}},    {6, "", 6, {}},   {100, "", 100, {}},
  };
  for (const auto& c : cases) {
    test::ScriptedRandom rng;
    const SpintaxExpansion r = expand_at(chars, c.start, rng);
    EXPECT_EQ(r.text, c.text) << c.start;
    EXPECT_EQ(r.index, c.index) << c.start;
    EXPECT_EQ(rng.asked, c.asked) << c.start;
  }
}

// The indices count decoded characters, not UTF-8 bytes. The string has 7 characters, so stopping
// at the end gives index 7, even though the Cyrillic letters take two bytes each.
TEST(SpintaxExpandAt, IndicesCountCharacters) {
  test::ScriptedRandom rng({1});
  const SpintaxExpansion r = expand_at(decode_utf8("ё{б|в}ж"), 1, rng);
  EXPECT_EQ(r.text, "вж");
  EXPECT_EQ(r.index, 7u);
}

// A million opening braces nest a million levels. Each unclosed level holds a single option and is
// not drawn, so nothing is asked of the source and the index ends at the text's size.
TEST(SpintaxDeep, MillionOpeningBraces) {
  const std::string opens(1'000'000, '{');
  {
    test::ScriptedRandom rng;
    const std::u32string chars = decode_utf8(opens);
    const SpintaxExpansion r = expand_at(chars, 0, rng);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.index, chars.size());
    EXPECT_TRUE(rng.asked.empty());
  }
  {
    // Only the innermost level has two options.
    test::ScriptedRandom rng({1});
    // Only the innermost level sees the "|", so a single two-way draw decides the result and every
    // outer level passes its one option up undrawn.
    EXPECT_EQ(expand(opens + "a|b", rng), "b");
    EXPECT_EQ(rng.asked, (Draws{2}));
  }
  {
    test::ScriptedRandom rng;
    // Here every level closes, and a closed group draws even with one option, so a million draws
    // of range 1 are requested, innermost first.
    EXPECT_EQ(expand(opens + "a" + std::string(1'000'000, '}') + "b", rng), "ab");
    EXPECT_EQ(rng.asked, Draws(1'000'000, 1));
  }
}

// "{a|{b|{c|...{end}...}}}": level k offers its letter or everything inside it.
std::string deep_nesting(size_t depth) {
  // Level k writes "{", its letter (cycling through a to z) and "|". The innermost level holds
  // "end", and all levels close at the tail.
  std::string text;
  for (size_t k = 0; k < depth; ++k) {
    text += '{';
    text += static_cast<char>('a' + k % 26);
    text += '|';
  }
  text += "end";
  text += std::string(depth, '}');
  return text;
}

// With 200,000 levels, the scripted draws select which level keeps its letter. The draw list is
// mirrored because the outermost level closes last.
TEST(SpintaxDeep, DeepNesting) {
  constexpr size_t kDepth = 200'000;
  const std::string text = deep_nesting(kDepth);
  for (size_t chosen : {size_t{0}, size_t{1}, size_t{27}, kDepth / 2, kDepth - 1, kDepth}) {
    // Levels close innermost first: level k is the (kDepth - k)-th draw. Level `chosen` takes
    // its letter and every level outside it the inner text.
    Draws draws(kDepth, 1);
    // Choosing level 0 sets the last draw to 0, so the outermost group takes "a". When chosen
    // equals kDepth every draw is 1 and the text "end" survives.
    if (chosen < kDepth) draws[kDepth - 1 - chosen] = 0;
    test::ScriptedRandom rng(draws);
    const std::string expected = chosen < kDepth ? std::string(1, static_cast<char>('a' + chosen % 26)) : "end";
    EXPECT_EQ(expand(text, rng), expected) << chosen;
    EXPECT_EQ(rng.asked, Draws(kDepth, 2));
  }
}

// The rules written as plain recursion, one call per level.
SpintaxExpansion recursive_expand_at(const std::u32string& chars, size_t start, RandomSource& rng) {
  // A start past the end returns the start unchanged, just as expand_at does in the start-index
  // table.
  if (start >= chars.size()) return {std::string(), start};
  // Options begin with one empty string. Each "|" starts a new one, and text, escapes and the
  // results of nested levels are appended to the last one.
  std::vector<std::string> options(1);
  size_t i = start;
  while (i < chars.size()) {
    const char32_t c = chars[i++];
    if (c == U'\\') {
      // A backslash takes the next character literally. A trailing backslash with nothing after it
      // is kept as itself.
      append_utf8(options.back(), i < chars.size() ? chars[i++] : c);
    } else if (c == U'{') {
      // The nested call resumes at the index just past the inner "}", or at the end of the text,
      // so the outer loop skips what the inner level consumed.
      SpintaxExpansion inner = recursive_expand_at(chars, i, rng);
      options.back() += inner.text;
      i = inner.index;
    } else if (c == U'|') {
      options.emplace_back();
    } else if (c == U'}') {
      // A closing brace ends this level with a draw even when there is only one option, and the
      // returned index points past the brace.
      return {pick(std::move(options), rng), i};
    } else {
      append_utf8(options.back(), c);
    }
  }
  // Running off the end without a "}" skips the draw when the level has a single option, and draws
  // otherwise.
  if (options.size() == 1) return {std::move(options.front()), chars.size()};
  return {pick(std::move(options), rng), chars.size()};
}

// A seeded source that records every range and draw.
class RecordingRandom final : public RandomSource {
 public:
  explicit RecordingRandom(uint64_t seed) : engine_(seed) {}
  uint64_t below(uint64_t n) override {
    // The pair (range, value) is logged for every call, so two runs can be compared draw by draw
    // and not only by their output.
    const uint64_t v = std::uniform_int_distribution<uint64_t>(0, n - 1)(engine_);
    log.emplace_back(n, v);
    return v;
  }
  std::vector<std::pair<uint64_t, uint64_t>> log;

 private:
  std::mt19937_64 engine_;
};

TEST(SpintaxExpandAt, SameResultsAndDrawsAsRecursion) {
  // Braces and bars appear twice in the alphabet, so they are drawn more often than plain letters.
  // The backslash and a two-byte letter cover the escape rules and multi-byte characters.
  const std::u32string alphabet = U"ab{{}}||\\ё";
  std::mt19937_64 gen(12345);
  for (int round = 0; round < 5000; ++round) {
    std::u32string chars;
    const size_t len = gen() % 24;
    for (size_t i = 0; i < len; ++i) chars += alphabet[gen() % alphabet.size()];
    // The start ranges up to len+1, which also covers a start equal to the size and one past it.
    const size_t start = gen() % (len + 2);
    // Both recorders use the same seed, so they return the same values as long as they are asked
    // for the same ranges, which the log comparison then confirms.
    RecordingRandom a(round), b(round);
    const SpintaxExpansion got = expand_at(chars, start, a);
    const SpintaxExpansion want = recursive_expand_at(chars, start, b);
    ASSERT_EQ(got.text, want.text) << encode_utf8(chars) << " from " << start;
    ASSERT_EQ(got.index, want.index) << encode_utf8(chars) << " from " << start;
    ASSERT_EQ(a.log, b.log) << encode_utf8(chars) << " from " << start;
  }
}

}  // namespace
}  // namespace ostrel::core
