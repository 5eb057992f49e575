#include "core/csv_reader.h"

#include <gtest/gtest.h>

#include "core/text_lines.h"

namespace ostrel::core {
namespace {

using Records = std::vector<std::vector<std::string>>;

Result<Records> read_all_records(std::string_view text) {
  Records out;
  auto st = read_csv_records(text, [&](std::vector<std::string>& fields) { out.push_back(fields); });
  if (!st.ok()) return std::move(st).error();
  return out;
}

struct CsvCase {
  const char* name;
  std::string text;
  Records expected;
};

TEST(CsvReader, RecordsAndFields) {
  const CsvCase cases[] = {
      {"lf", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"cr", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\nc", {{"a", "b"}, {"c"}}},
      {"blank lines give no record", "\n\r\n\ra\n\n\nb\r\n\r\n", {{"a"}, {"b"}}},
      {"ragged", "a\nb,c,d\n,\n", {{"a"}, {"b", "c", "d"}, {"", ""}}},
      {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
      {"quoted line breaks kept", "\"one\ntwo\",\"three\r\nfour\"\r\nnext\n", {{"one\ntwo", "three\r\nfour"}, {"next"}}},
      {"empty quoted field", "\"\",a\n", {{"", "a"}}},
      {"spaces around unquoted fields", "  a , b\t\n", {{"a", "b"}}},
      {"unclosed quote runs to the end", "a,\"b\nc", {{"a", "b\nc"}}},
      {"cyrillic", "Имя,Почта\nОлег,о@пример.рф\n", {{"Имя", "Почта"}, {"Олег", "о@пример.рф"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    auto got = read_all_records(c.text);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().full();
    EXPECT_EQ(*got, c.expected) << c.name;
  }
}

TEST(CsvReader, RecordThatIsNotUtf8StopsTheReading) {
  size_t seen = 0;
  auto st = read_csv_records("ok,1\nbad,\xCF\xF0\xE8\n\"late\",3\n", [&](std::vector<std::string>&) { ++seen; });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().display(), "запись 2: текст не в кодировке UTF-8");
  EXPECT_EQ(seen, 1u);
}

TEST(CsvReader, LongInputCrossesChunks) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "\"адрес " + std::to_string(i) + "\",x@example.ru,\"a\"\"b\"\r\n";
  size_t n = 0;
  bool fields_ok = true;
  auto st = read_csv_records(text, [&](std::vector<std::string>& f) {
    fields_ok = fields_ok && f.size() == 3 && f[0] == "адрес " + std::to_string(n) && f[2] == "a\"b";
    ++n;
  });
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(n, 200'000u);
  EXPECT_TRUE(fields_ok);
}

TEST(TextLines, SplitsAtLineFeedsAndDropsTheMark) {
  EXPECT_EQ(strip_utf8_bom("\xEF\xBB\xBF" "abc"), "abc");
  EXPECT_EQ(strip_utf8_bom("abc\xEF\xBB\xBF"), "abc\xEF\xBB\xBF");
  EXPECT_EQ(strip_utf8_bom("\xEF\xBB"), "\xEF\xBB");

  LineReader lines("a\r\nb\n\nc\rd\ne\r");
  std::vector<std::string> got;
  std::string_view line;
  while (lines.next(line)) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c\rd", "e"}));
  EXPECT_EQ(lines.line_number(), 5u);
}

}  // namespace
}  // namespace ostrel::core
