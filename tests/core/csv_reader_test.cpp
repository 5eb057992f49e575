/*
 * Tests the CSV record reader: splitting text into records and fields under comma, semicolon and
 * tab separators, picking the separator from the first record, the variant that reports each
 * record's starting line and can stop early, the bounds on field count and record size, and
 * rejection of records that are not UTF-8. It also tests the line helpers from text_lines. Most
 * cases go through read_all_records, which gathers every record the reader hands to its callback.
 * One test runs Python's csv module as a child process on sample files and compares its rows with
 * the reader's.
 */
#include "core/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/text_lines.h"
#include "support/files/build_paths.h"
#include "support/processes/child_process.h"
#include "support/processes/linux_only.h"

namespace ostrel::core {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Directory of the sample CSV files, resolved once at static initialisation from the build paths.
const std::filesystem::path kData = ::ostrel::test::build_paths::test_data_dir();

// Runs read_csv_records over the whole text and gathers every record in order. On failure the
// error is moved out of the status and the records gathered so far are dropped, so callers see
// either all records or only the error.
Result<Records> read_all_records(std::string_view text, char separator = ',') {
  Records out;
  // The callback receives the field vector by non-const reference, so it is copied into out. This
  // keeps each gathered record independent of whatever the reader does with that vector
  // afterwards.
  auto st = read_csv_records(text, separator, [&](std::vector<std::string>& fields) { out.push_back(fields); });
  if (!st.ok()) return std::move(st).error();
  return out;
}

// One table-driven parse case; name only labels failure messages.
struct CsvCase {
  const char* name;
  std::string text;
  Records expected;
};

TEST(CsvReader, RecordsAndFields) {
  // The cases show the reader's rules. "\n", "\r\n" and a lone "\r" each end a record, and blank
  // lines give no record. Unquoted fields lose surrounding spaces and tabs. Quoted fields keep
  // separators and line breaks, and "" inside them stands for one quote. An unclosed quote takes
  // the rest of the text. A closing quote not followed by a separator or line end lets the field
  // continue unquoted, so "\"a\" b" reads as "a b".
  const CsvCase cases[] = {
      {"lf", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"cr", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\nc", {{"a", "b"}, {"c"}}},
      {"blank lines give no record", "\n\r\n\ra\n\n\nb\r\n\r\n", {{"a"}, {"b"}}},
      {"ragged", "a\nb,c,d\n,\n", {{"a"}, {"b", "c", "d"}, {"", ""}}},
      {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
      {"quoted line breaks kept",
       "\"one\ntwo\",\"three\r\nfour\"\r\nnext\n",
       {{"one\ntwo", "three\r\nfour"}, {"next"}}},
      {"empty quoted field", "\"\",a\n", {{"", "a"}}},
      {"spaces around unquoted fields", "  a , b\t\n", {{"a", "b"}}},
      {"unclosed quote runs to the end", "a,\"b\nc", {{"a", "b\nc"}}},
      {"cyrillic", "Имя,Почта\nОлег,о@пример.рф\n", {{"Имя", "Почта"}, {"Олег", "о@пример.рф"}}},
      {"empty text", "", {}},
      // A closing quote not followed by a separator or line end: the field goes on unquoted.
      {"stray quotes in a quoted field",
       "\"ООО \"Ромашка\"\",r@mail.ru\nnext\n",
       {{"ООО Ромашка\"\"", "r@mail.ru"}, {"next"}}},
      {"text after the closing quote", "\"a\" b,c\n", {{"a b", "c"}}},
      {"quotes inside an unquoted field", "ООО \"Ромашка\",x\n", {{"ООО \"Ромашка\"", "x"}}},
      {"spaces after the closing quote", "\"a\"  ,\"b\" \n", {{"a", "b"}}},
  };
  // ASSERT_TRUE ends the whole test at the first case that fails to parse, so later cases are not
  // run. The streamed error text is only evaluated when the assertion fails.
  for (const auto& c : cases) {
    auto got = read_all_records(c.text);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().full();
    EXPECT_EQ(*got, c.expected) << c.name;
  }
}

TEST(CsvReader, SemicolonSeparatedFields) {
  // With ';' as separator a comma is an ordinary character. The blank between the closing quote of
  // "d,e" and the next ';' is dropped, and " f,g" is trimmed to "f,g".
  auto got = read_all_records("a;\"b;c\";\"d,e\" ; f,g\n", ';');
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (Records{{"a", "b;c", "d,e", "f,g"}}));
}

// Tab-delimited text as Excel saves it: a tab is the separator, never a blank around a field,
// so empty cells keep their columns.
TEST(CsvReader, TabSeparatedFieldsKeepTheirEmptyCells) {
  // With the tab separator, "\ta\t\tb " gives "", "a", "", "b": the trailing blank after b is
  // trimmed, but tabs split fields. The line "\t\t" is three empty fields and, unlike a blank
  // line, yields a record.
  auto got = read_all_records("\ta\t\tb \t\"c\td\"\n\t\t\nx\n", '\t');
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (Records{{"", "a", "", "b", "c\td"}, {"", "", ""}, {"x"}}));
}

// Each record with the line it begins on, counted as the lines of a text editor: a record whose
// quoted cell holds line breaks takes them all, and blank lines count.
TEST(CsvReader, RecordsByTheLineTheyBeginOn) {
  std::vector<size_t> lines;
  Records records;
  const auto st = read_csv_records_by_line("a;\"1\r\n2\"\r\n\r\nb;3\rc\n\nd;4\n", ';',
                                           [&](std::vector<std::string>& fields, size_t line) {
                                             records.push_back(fields);
                                             lines.push_back(line);
                                             return records.size() < 3;
                                           });
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(records, (Records{{"a", "1\r\n2"}, {"b", "3"}, {"c"}}));
  EXPECT_EQ(lines, (std::vector<size_t>{1, 4, 5}));
}

// The cases show the rule: the first non-blank record decides. It gives ';' when that record has a
// ';' outside quotes and no ',' outside quotes, and ',' otherwise, including for empty text.
TEST(CsvReader, SeparatorByTheFirstRecord) {
  const struct {
    const char* text;
    char separator;
  } cases[] = {
      {"a,b\n", ','},
      {"a;b\n", ';'},
      {"\n\r\n  a;b\nc,d\n", ';'},  // the first record, not the first line
      {"a;b,c\nd;e\n", ','},        // a comma outside quotes keeps ","
      {"\"a;b\",c\n", ','},         // ";" only inside quotes
      {"\"a;b\"\nc;d\n", ','},
      {"\"a,b\";c\n", ';'},  // "," only inside quotes
      {"\"a\";\"b\"\n", ';'},
      {"\"a\nb;c\";d\ne,f\n", ';'},  // a record over two lines
      {"a\nb;c\n", ','},
      {"a\n", ','},
      {"", ','},
  };
  // The text is streamed with a failure so the failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(csv_separator(c.text), c.separator) << c.text;
}

// The records of a file as Python's csv module reads them with the separator, fields trimmed of
// spaces and tabs, lines without fields dropped.
Records read_with_python_csv(const std::filesystem::path& file, char separator) {
  // The script opens the file as utf-8-sig, so a leading byte order mark is dropped. It uses
  // newline='' so the csv module itself handles line breaks inside quotes. It strips ' ' and '\t'
  // from each value to match the reader's trimming, drops empty rows with "if r", and prints the
  // rows as JSON.
  const char* code =
      "import csv, json, sys\n"
      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
      "    rows = [[v.strip(' \\t') for v in r] for r in csv.reader(f, delimiter=sys.argv[2]) if r]\n"
      "print(json.dumps(rows))\n";
  std::string out;
  try {
    // The separator goes over as a one-character argument. If launching or capturing fails, the
    // failure is recorded and an empty result is returned, so the caller's comparison fails rather
    // than the test aborting.
    out = test::run_and_capture({"/usr/bin/python3", "-c", code, path_to_utf8(file), std::string(1, separator)});
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
  // With a null callback and exceptions off, bad JSON gives a discarded value instead of a throw.
  auto parsed = nlohmann::json::parse(out, nullptr, false);
  if (parsed.is_discarded()) {
    ADD_FAILURE() << out;
    return {};
  }
  // Converts the JSON array of arrays of strings into Records.
  return parsed.get<Records>();
}

TEST(CsvReader, FilesReadAsPythonsCsvModuleReadsThem) {
  OSTREL_NEEDS_LINUX_PROGRAM("Python's csv module");
  const struct {
    const char* file;
    char separator;
  } cases[] = {
      {"emails_stray_quote.csv", ','},  // hand-made, quotes inside a quoted field
      {"emails_semicolon.csv", ';'},    // LibreOffice, ";" between fields
      {"emails_semicolon_noheader.csv", ';'},
      {"emails_semicolon_quoted.csv", ';'},
      {"emails_comma_semicolon_header.csv", ','},
      {"emails_excel.csv", ','},
      {"emails_libreoffice.csv", ','},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each sample file is read as raw bytes; assertion failures here end the test.
    auto bytes = read_file_bytes(kData / c.file);
    ASSERT_TRUE(bytes.ok());
    // The byte order mark is stripped before detection and parsing, because Python drops it too
    // through utf-8-sig; both sides then see the same text.
    const std::string_view text = strip_utf8_bom(*bytes);
    // Separator detection must agree with the separator listed for the file before the records are
    // compared.
    EXPECT_EQ(csv_separator(text), c.separator);
    auto got = read_all_records(text, c.separator);
    ASSERT_TRUE(got.ok()) << got.error().full();
    EXPECT_EQ(*got, read_with_python_csv(kData / c.file, c.separator));
  }
}

TEST(CsvReader, RecordThatIsNotUtf8StopsTheReading) {
  size_t seen = 0;
  // The second record holds bytes that are not UTF-8. Reading stops there with an error naming
  // record 2, the callback has seen only the first record, and the valid third record is never
  // reached.
  auto st = read_csv_records("ok,1\nbad,\xCF\xF0\xE8\n\"late\",3\n", ',', [&](std::vector<std::string>&) { ++seen; });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().display(), "запись 2: текст не в кодировке UTF-8");
  EXPECT_EQ(seen, 1u);
}

TEST(CsvReader, RecordsPastTheBoundsEndTheReading) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: read whole
  };
  // 20 million commas make one record of 20,000,001 fields, over kMaxCsvFields. "a" plus
  // kMaxCsvFields - 1 commas is exactly kMaxCsvFields fields and is accepted. kMaxCsvFields commas
  // in the second record make one field too many, so the error names record 2. An unclosed quote
  // followed by kMaxCsvRecordBytes bytes runs the first record past its byte bound.
  const Case cases[] = {
      {"20 MB of commas", std::string(20'000'000, ','), fmt::format("запись 1: больше {} полей", kMaxCsvFields)},
      {"as many fields as a sheet has columns", "a" + std::string(kMaxCsvFields - 1, ',') + "\nb,c\n", ""},
      {"one field more, in the second record", "a\n" + std::string(kMaxCsvFields, ',') + "\n",
       fmt::format("запись 2: больше {} полей", kMaxCsvFields)},
      {"an unclosed quote past the record's bound", "a,\"" + std::string(kMaxCsvRecordBytes, 'x'),
       "запись 1: длиннее 16 МиБ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t records = 0;
    auto st = read_csv_records(c.text, ',', [&](std::vector<std::string>&) { ++records; });
    // An empty expected error means the whole text must read cleanly with both records delivered.
    if (c.error.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().full();
      EXPECT_EQ(records, 2u);
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().display(), c.error);
    }
  }
}

TEST(CsvReader, LongInput) {
  std::string text;
  // 200,000 CRLF-ended records, each with quoted Cyrillic text and a doubled quote, check that the
  // reader keeps up on a large input and keeps the order.
  for (int i = 0; i < 200'000; ++i) text += "\"адрес " + std::to_string(i) + "\",x@example.ru,\"a\"\"b\"\r\n";
  size_t n = 0;
  bool fields_ok = true;
  auto st = read_csv_records(text, ',', [&](std::vector<std::string>& f) {
    // n is the index of the record being checked, so order is verified. Once fields_ok is false,
    // the && short-circuit keeps it false.
    fields_ok = fields_ok && f.size() == 3 && f[0] == "адрес " + std::to_string(n) && f[2] == "a\"b";
    ++n;
  });
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(n, 200'000u);
  EXPECT_TRUE(fields_ok);
}

TEST(TextLines, SplitsAtLineFeedsAndDropsTheMark) {
  // strip_utf8_bom removes the three-byte mark only at the very start. The mark at the end, or
  // only its first two bytes, is left unchanged.
  EXPECT_EQ(strip_utf8_bom("\xEF\xBB\xBF"
                           "abc"),
            "abc");
  EXPECT_EQ(strip_utf8_bom("abc\xEF\xBB\xBF"), "abc\xEF\xBB\xBF");
  EXPECT_EQ(strip_utf8_bom("\xEF\xBB"), "\xEF\xBB");

  // Unlike the CSV reader, LineReader keeps the empty line between "b" and "c". The final "\r"
  // ends "e" without adding an empty seventh line, so line_number ends at 6.
  LineReader lines("a\r\nb\n\nc\rd\ne\r");
  std::vector<std::string> got;
  std::string_view line;
  while (lines.next(line)) got.emplace_back(line);
  // A carriage return alone ends a line too (what "Text (Macintosh)" writes).
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c", "d", "e"}));
  EXPECT_EQ(lines.line_number(), 6u);

  // StreamLineReader must yield the same lines from an istream as LineReader does from the string.
  std::istringstream in("a\r\nb\n\nc\rd\ne\r");
  StreamLineReader stream(in);
  std::vector<std::string> streamed;
  for (std::string text; stream.next(text);) streamed.push_back(text);
  EXPECT_EQ(streamed, got);
  // after_cr carries state between calls, so a "\r\n" split across two chunks counts once. "x\r"
  // counts 1, and the "\n" opening the next chunk follows that carriage return, so it adds
  // nothing.
  bool after_cr = false;
  EXPECT_EQ(count_line_ends("a\r\nb\n\nc\rd\ne\r", after_cr), 6u);
  EXPECT_EQ(count_line_ends("x\r", after_cr) + count_line_ends("\ny", after_cr), 1u);
}

}  // namespace
}  // namespace ostrel::core
