// Every character of every text the screens draw has a glyph in every baked font, at
// every size the screens name, in every face: the texts are the string literals of the
// drawing code, read from the source tree.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "support/files/build_paths.h"
#include "ui/assets/fonts.h"

namespace ostrel::gui::ui {
namespace {

namespace fs = std::filesystem;

// Letters, digits and underscore, used to find the prefix written before a quote.
bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns -1 for a non-hex character, which ends a \x escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The identifier that ends just before `pos`.
std::string identifier_before(const std::string& s, size_t pos) {
  size_t start = pos;
  while (start > 0 && is_identifier_char(s[start - 1])) --start;
  return s.substr(start, pos - start);
}

// The text of the literal whose body starts at `i` (after the opening quote); `i` ends
// after the closing quote. Escapes are decoded; \u and \U give UTF-8.
std::string read_literal(const std::string& s, size_t& i, char quote) {
  std::string out;
  while (i < s.size() && s[i] != quote) {
    if (s[i] != '\\') {
      out += s[i++];
      continue;
    }
    ++i;
    const char e = s[i++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        int v = 0;
        while (i < s.size() && hex_value(s[i]) >= 0) v = v * 16 + hex_value(s[i++]);
        out += static_cast<char>(v);
        break;
      }
      case 'u':
      case 'U': {
        const int digits = e == 'u' ? 4 : 8;
        char32_t v = 0;
        for (int k = 0; k < digits && i < s.size(); ++k) v = v * 16 + static_cast<char32_t>(hex_value(s[i++]));
        core::append_utf8(out, v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          // Octal escapes take at most three digits in all: the first plus up to two more.
          for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
          out += static_cast<char>(v);
        } else {
          out += e;  // \\ \" \' \?
        }
    }
  }
  // Steps over the closing quote.
  ++i;
  return out;
}

// String literals of C++ source, comments skipped.
std::vector<std::string> string_literals(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    // Comments are skipped whole so quotes inside them are not read as literals; a line comment
    // stops at its newline, which the next pass steps over.
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (s[i] == '"') {
      const std::string prefix = identifier_before(s, i);
      // Any prefix ending in R (R, u8R, LR) marks a raw string. The delimiter between the quote
      // and '(' forms the closing sequence, so R"x(a)x" closes at )x" and yields a.
      if (!prefix.empty() && prefix.back() == 'R') {  // raw string: R"delim( … )delim"
        const size_t open = s.find('(', i);
        const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
        const size_t end = s.find(close, open);
        out.push_back(s.substr(open + 1, end - open - 1));
        i = end + close.size();
      } else {
        ++i;
        out.push_back(read_literal(s, i, '"'));
      }
    } else if (s[i] == '\'') {
      const std::string prefix = identifier_before(s, i);
      // After an identifier that is not a character-literal prefix, the quote is a digit
      // separator: in 1'000 the text before it is 1. Character literals are read only to move past
      // them and are not collected.
      const bool digit_separator = !prefix.empty() && prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L";
      ++i;
      if (!digit_separator) read_literal(s, i, '\'');
    } else {
      ++i;
    }
  }
  return out;
}

TEST(SourceLiterals, ReadsEscapesRawStringsAndSkipsComments) {
  const std::string src = R"src(
    // "comment — not a literal"
    /* "neither" */ auto a = "a\u2009b"; auto b = u8"Ё\n"; auto c = R"x(raw "quoted")x";
    char32_t d = U'\u2014'; int e = 1'000; auto f = "\xE2\x80\xA6" "\\";
  )src";
  const std::vector<std::string> want = {"a\u2009b", "Ё\n", "raw \"quoted\"", "\u2026", "\\"};
  EXPECT_EQ(string_literals(src), want);
}

class FontCoverage : public ::testing::Test {
 protected:
  // One context and one set of baked fonts serve the whole suite.
  static void SetUpTestSuite() {
    ctx_ = ImGui::CreateContext();
    ASSERT_TRUE(build_fonts(ImGui::GetIO().Fonts).ok());
  }
  static void TearDownTestSuite() {
    // The fonts are forgotten before the context holding their atlas is destroyed.
    forget_fonts();
    ImGui::DestroyContext(ctx_);
  }
  static inline ImGuiContext* ctx_ = nullptr;
};

constexpr FontFace kFaces[] = {FontFace::Proportional, FontFace::Strong, FontFace::Monospace};
constexpr const char* kFaceNames[] = {"proportional", "strong", "monospace"};
// The sizes the screens pass; the half sizes check the rounding.
constexpr float kNamedSizes[] = {10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14, 15, 16, 20, 22, 40};

TEST_F(FontCoverage, EveryNamedSizeDrawsAtItsNearestWholePixel) {
  for (FontFace face : kFaces) {
    for (float size : kNamedSizes) {
      ImFont* f = font(face, size);
      ASSERT_NE(f, nullptr);
      // Half sizes go up (12.5 -> 13); whole sizes are baked as they are.
      EXPECT_FLOAT_EQ(f->FontSize, std::floor(size + 0.5f)) << kFaceNames[static_cast<int>(face)] << " " << size;
    }
  }
}

TEST_F(FontCoverage, EveryCharacterOfTheDrawingCodeHasAGlyph) {
  const fs::path root = fs::path(::ostrel::test::build_paths::source_dir()) / "ostrel-gui" / "src" / "ui";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  std::map<char32_t, std::string> where;  // code point -> first file using it
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    if (entry.path().string().find("/runner/") != std::string::npos) continue;  // draws no text
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    ++files;
    for (const std::string& literal : string_literals(buffer.str()))
      for (char32_t cp : core::decode_utf8(literal))
        if (cp >= 0x20) where.try_emplace(cp, fs::relative(entry.path(), root).string());
  }
  // A wrong or nearly empty root would leave almost nothing to check.
  EXPECT_GT(files, 10u);
  // Symbols the screens quote beyond the ones already in the code.
  for (char32_t cp :
       std::u32string(U"—…•→⚠⏸▶✓✗×«»\u2009＋▾☰·–№°✔✕☐☑\u00A0\U0001F916"))
    where.try_emplace(cp, "(the screens' symbols)");

  for (FontFace face : kFaces) {
    // Checks every size baked for the face.
    for (float size : baked_font_sizes(face)) {
      ImFont* f = font(face, size);
      for (const auto& [cp, file] : where) {
        // FindGlyphNoFallback, so a missing character is not hidden by the fallback glyph.
        const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(cp));
        EXPECT_NE(g, nullptr) << "U+" << std::hex << std::uppercase << static_cast<uint32_t>(cp) << " (" << file
                              << ") in " << kFaceNames[static_cast<int>(face)] << " " << std::dec << size;
      }
    }
  }
  // The variation selector after an emoji draws nothing.
  for (FontFace face : kFaces) {
    // Checked at one size, 13, per face: the glyph must exist, draw nothing and advance by zero.
    const ImFontGlyph* g = font(face, 13)->FindGlyphNoFallback(0xFE0F);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->Visible);
    EXPECT_EQ(g->AdvanceX, 0.0f);
  }
}

}  // namespace
}  // namespace ostrel::gui::ui
