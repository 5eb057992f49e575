/*
 * Tests loading recipient lists: address validation, case-insensitive removal of repeats with a
 * count of skipped entries, plain text lists with one address per line, and CSV tables with header
 * detection and fields named by column. It also covers workbooks read from sample files or built
 * in memory as zip archives, the choice of loader by file extension, and the error messages for
 * unreadable input. Results are compared as whole EmailRecipients lists. Field keys are
 * lower-cased header texts, or colN for the 1-based column number when there is no header.
 */
#include "core/email_list.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/fs_path.h"
#include "core/utf8.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/files/zip_builder.h"

namespace ostrel::core {

// Lets gtest print an EmailRecipients list in failure messages, one recipient per line with its
// fields. It is found by argument-dependent lookup, so it sits in the list type's own namespace
// rather than the anonymous one.
void PrintTo(const EmailRecipients& list, std::ostream* os) {
  for (EmailRecipientView r : list) {
    *os << "\n  " << r.email << " {";
    for (const auto& [k, v] : r.fields) *os << k << "=" << v << ";";
    *os << "}";
  }
}

namespace {

using Fields = RecipientFields;

const std::filesystem::path kData = ::ostrel::test::build_paths::test_data_dir();

// Builds an expected recipient with optional fields.
EmailRecipient rec(std::string email, Fields fields = {}) {
  return EmailRecipient{std::move(email), std::move(fields)};
}

TEST(IsValidEmail, Rules) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"a@b.cd", true},          {"  a@b.cd \t", true}, {"ivan.petrov+news@mail.example.ru", true},
      {"иван@example.ru", true},                                                   // any local part but white space
      {"a@b-c.de", true},        {"a@1.de", true},      {"a@b.c", false},          // last label of one letter
      {"a@b.c1", false},                                                           // last label with a digit
      {"a@b.123", false},        {"a@.b.cd", false},                               // domain begins with a dot
      {"a@b.cd.", false},                                                          // ... or ends with one
      {"a@b..cd", false},        {"a b@c.de", false},   {"a\u00a0b@c.de", false},  // no-break space is white space too
      {"@bc.de", false},         {"a@b@c.de", false},   {"abcdef", false},
      {"ab@cde", false},      // domain without a dot
      {"a@почта.рф", false},  // last label not ASCII
      {"ab@c.рф", false},        {"a@b.", false},       {"", false},
      {"    ", false},           {"a@bc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_email(c.text), c.valid) << c.text;

  // 5 to 254 bytes after trimming.
  const std::string domain = "@example.ru";
  // The bound is 254 bytes after trimming: 243 'a' plus 11 bytes of domain is 254 and passes, one
  // byte more fails, and blanks around the address do not count.
  EXPECT_TRUE(is_valid_email(std::string(254 - domain.size(), 'a') + domain));
  EXPECT_FALSE(is_valid_email(std::string(255 - domain.size(), 'a') + domain));
  EXPECT_TRUE(is_valid_email(" " + std::string(254 - domain.size(), 'a') + domain + " "));
  EXPECT_FALSE(is_valid_email("a@b."));
}

TEST(DedupAndCount, FirstOfEachAddressIgnoringCase) {
  // Each address is kept only on its first appearance, compared without letter case, Cyrillic
  // included. The first entry's fields win. skipped is the given total minus the kept count: 6 - 2
  // = 4.
  auto out = dedup_and_count({rec("Пётр@Example.ru", {{"имя", "Пётр"}}), rec("anna@example.ru"),
                              rec("пЁТР@EXAMPLE.RU", {{"имя", "другой"}}), rec("ANNA@example.RU")},
                             6);
  EXPECT_EQ(out.recipients, (EmailRecipients{rec("Пётр@Example.ru", {{"имя", "Пётр"}}), rec("anna@example.ru")}));
  EXPECT_EQ(out.skipped, 4u);

  // A total smaller than the kept count gives 0 skipped, not a wrapped-around value.
  EXPECT_EQ(dedup_and_count({rec("a@b.cd"), rec("x@y.zz")}, 1).skipped, 0u);  // never negative
  EXPECT_EQ(dedup_and_count({}, 0).recipients.size(), 0u);
  EXPECT_EQ(EmailRecipient::plain("a@b.cd"), rec("a@b.cd"));
}

TEST(EmailsTxt, LinesRepeatsAndSkips) {
  test::TempDir dir;
  // "bad" is invalid and the upper-case Ivan is a repeat, so 2 are skipped; the blank line is not
  // counted.
  const auto p = dir.write("list.txt", "ivan@example.ru\nIVAN@EXAMPLE.RU\nbad\n\nolga@example.com\n");
  auto got = load_emails_txt(p);
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(got->recipients, (EmailRecipients{rec("ivan@example.ru"), rec("olga@example.com")}));
  EXPECT_EQ(got->skipped, 2u);
}

TEST(EmailsTxt, ByteOrderMarkCrlfBlanksAndCyrillicCase) {
  test::TempDir dir;
  // The byte order mark is dropped, CRLF ends lines, a line of blanks is not counted, and Пётр
  // keeps the case of its first appearance while both case variants after it are skipped.
  const auto p = dir.write("list.txt",
                           "\xEF\xBB\xBF"
                           "anna@example.ru\r\n"
                           "   \r\n"
                           "\t Пётр@example.ru \r\n"
                           "ПЁТР@EXAMPLE.RU\r\n"
                           "пётр@example.ru\r\n");
  auto got = load_emails_txt(p);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->recipients, (EmailRecipients{rec("anna@example.ru"), rec("Пётр@example.ru")}));
  EXPECT_EQ(got->skipped, 2u);
}

TEST(EmailsTxt, Errors) {
  test::TempDir dir;
  const auto missing = dir / "нет.txt";
  // A missing file fails with a message naming the path.
  auto r = load_emails_txt(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "не удалось прочитать " + path_to_utf8(missing));

  // One line that is not UTF-8 makes the whole load fail, even though the first line is valid. The
  // cause carries the encoding error.
  const auto cp1251 = dir.write("cp1251.txt", "ivan@example.ru\n\xCF\xE5\xF2\xF0@example.ru\n");
  auto bad = load_emails_txt(cp1251);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "не удалось прочитать " + path_to_utf8(cp1251));
  EXPECT_EQ(bad.error().cause(), "текст не в кодировке UTF-8");
}

// One table-driven CSV case: the input text, the expected recipients and the skipped count.
struct TableCase {
  const char* name;
  std::string csv;
  EmailRecipients recipients;
  size_t skipped;
};

TEST(EmailsCsv, HeaderDetectionAndColumns) {
  // The cases show the rules. A first non-blank row with a valid address is data; otherwise it is
  // the header. The address column is the leftmost header holding a mail word, or else the first
  // column; without a header it is the first valid cell of the first row. Empty values are left
  // out, and a repeated key takes the later non-empty value. Only non-empty address cells that are
  // invalid or repeats count as skipped.
  const TableCase cases[] = {
      {"header row",
       "Имя,E-mail,Город\nОлег,oleg@example.ru,Москва\nАнна,anna@example.ru,\n",
       {rec("oleg@example.ru", {{"имя", "Олег"}, {"город", "Москва"}}), rec("anna@example.ru", {{"имя", "Анна"}})},
       0},
      {"no header: a first-row address makes it data",
       "Олег,oleg@example.ru\nАнна,anna@example.ru,Казань\n",
       {rec("oleg@example.ru", {{"col1", "Олег"}}), rec("anna@example.ru", {{"col1", "Анна"}, {"col3", "Казань"}})},
       0},
      {"no header: the first valid cell of the first row picks the column",
       "x@y.zz,a@b.cd\nq@w.ee,r@t.yy\n",
       {rec("x@y.zz", {{"col2", "a@b.cd"}}), rec("q@w.ee", {{"col2", "r@t.yy"}})},
       0},
      {"адрес in a header",
       "Имя,Адрес доставки,Телефон\nОлег,oleg@example.ru,123\n",
       {rec("oleg@example.ru", {{"имя", "Олег"}, {"телефон", "123"}})},
       0},
      {"first marked header from the left wins",
       "Имя,Почта,Email\nОлег,oleg@example.ru,other@example.ru\n",
       {rec("oleg@example.ru", {{"имя", "Олег"}, {"email", "other@example.ru"}})},
       0},
      {"mail and емейл", "Имя,Емейл клиента\nОлег,oleg@example.ru\n", {rec("oleg@example.ru", {{"имя", "Олег"}})}, 0},
      {"no marked header: the first column",
       "Кому,Город\noleg@example.ru,Москва\nнет,Тула\n",
       {rec("oleg@example.ru", {{"город", "Москва"}})},
       1},
      {"empty address cell not counted, a word is",
       "Имя,Email\nОлег,\nАнна,нет\nИра\n,,\nПётр,petr@example.ru\n",
       {rec("petr@example.ru", {{"имя", "Пётр"}})},
       1},
      {"blank lines and blank records before the header",
       "\r\n  \r\n,,\r\n\"\",\" \"\r\nИмя,Email\r\nОлег,oleg@example.ru\r\n",
       {rec("oleg@example.ru", {{"имя", "Олег"}})},
       0},
      {"columns past the header and empty headers are colN",
       "Имя,,Email\nОлег,x,oleg@example.ru,y\n",
       {rec("oleg@example.ru", {{"имя", "Олег"}, {"col2", "x"}, {"col4", "y"}})},
       0},
      {"same key twice: the later non-empty value",
       "Имя,Email,ИМЯ,имя\nОлег,oleg@example.ru,Олежек,\n",
       {rec("oleg@example.ru", {{"имя", "Олежек"}})},
       0},
      {"cells and addresses are trimmed",
       "  Имя  ,\" E-Mail \"\n\"  Олег \",\"  Oleg@Example.ru\t\"\n",
       {rec("Oleg@Example.ru", {{"имя", "Олег"}})},
       0},
      {"repeats differing in case, Cyrillic too",
       "Email,Имя\nЁлка@example.org,1\nёЛКА@EXAMPLE.ORG,2\nivan@x.ru,3\nIVAN@X.RU,4\n",
       {rec("Ёлка@example.org", {{"имя", "1"}}), rec("ivan@x.ru", {{"имя", "3"}})},
       2},
      {"header only", "Имя,Email\n", {}, 0},
      {"empty file", "", {}, 0},
      {"only blank lines", "\n\r\n\n", {}, 0},
  };
  // One directory for all cases: each case overwrites list.csv.
  test::TempDir dir;
  for (const auto& c : cases) {
    const auto p = dir.write("list.csv", c.csv);
    auto got = load_emails_table(p);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().full();
    EXPECT_EQ(got->recipients, c.recipients) << c.name;
    EXPECT_EQ(got->skipped, c.skipped) << c.name;
  }
}

TEST(EmailsCsv, ExcelStyleWithByteOrderMarkAndCrlf) {
  auto got = load_emails_table(kData / "emails_excel.csv");
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(
      got->recipients,
      (EmailRecipients{
          rec("maria@example.ru",
              {{"имя", "Мария"}, {"фамилия", "Иванова"}, {"город", "Москва"}, {"компания", "ООО \"Ромашка\""}}),
          rec("sergey@example.com", {{"имя", "Сергей"}, {"город", "Нижний Новгород, центр"}}),
          rec("dmitry@example.org",
              {{"имя", "Дмитрий"}, {"фамилия", "Орлов"}, {"город", "Самара"}, {"компания", "Торговый дом\nВолга"}}),
          rec("yan@example.net", {{"имя", "Ян"}}),
      }));
  EXPECT_EQ(got->skipped, 2u);  // the repeat of maria and not-an-address
}

TEST(EmailsCsv, SpreadsheetAndHandMadeFiles) {
  const struct {
    const char* file;
    EmailRecipients recipients;
  } cases[] = {
      // Hand-made: quotes inside a quoted field end the quoting there, as in Python's csv module.
      {"emails_stray_quote.csv",
       {rec("romashka@mail.ru", {{"имя", "ООО Ромашка\"\""}}), rec("ivan@mail.ru", {{"имя", "Иван"}}),
        rec("petr@mail.ru", {{"имя", "Пётр \"Петя\" Орлов"}}), rec("anna@mail.ru", {{"имя", "Анна"}})}},
      // LibreOffice with ";" between fields, as a Russian locale saves CSV.
      {"emails_semicolon.csv",
       {rec("ivan@mail.ru", {{"имя", "Иван"}, {"город", "Москва"}}),
        rec("sergey@mail.ru", {{"имя", "Сергей"}, {"город", "Нижний Новгород, центр"}}),
        rec("olga@mail.ru", {{"имя", "Ольга"}}), rec("anna@mail.ru", {{"имя", "Анна"}, {"город", "Тверь; центр"}})}},
      {"emails_semicolon_noheader.csv",
       {rec("ivan@mail.ru", {{"col1", "Иван"}, {"col3", "Москва"}}),
        rec("olga@mail.ru", {{"col1", "Ольга"}, {"col3", "Казань"}})}},
      {"emails_semicolon_quoted.csv",
       {rec("romashka@mail.ru", {{"имя", "ООО \"Ромашка\""}, {"заметка", "Звонить; после 18:00"}}),
        rec("petr@mail.ru", {{"имя", "Пётр"}, {"заметка", "Самара, Волга"}})}},
      // "," between fields, a ";" inside a quoted header cell.
      {"emails_comma_semicolon_header.csv", {rec("ivan@mail.ru", {{"имя", "Иван"}, {"город", "Москва; центр"}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto got = load_emails_table(kData / c.file);
    ASSERT_TRUE(got.ok()) << got.error().full();
    EXPECT_EQ(got->recipients, c.recipients);
    EXPECT_EQ(got->skipped, 0u);
  }
}

// The same sheet as CSV, xlsx and xlsm must give identical recipients. Numeric cells in the
// workbooks come out as text such as "1500" and "2.5".
TEST(EmailsTable, LibreOfficeCsvXlsxAndXlsm) {
  // One sheet saved by LibreOffice three ways; numbers stay numbers in the workbooks.
  const EmailRecipients expected = {
      rec("ivan@example.ru", {{"имя", "Иван"},
                              {"город", "Москва"},
                              {"заметка", "Звонить, после 18:00"},
                              {"сумма", "1500"},
                              {"телефон", "79001234567"}}),
      rec("OLGA@Example.RU", {{"имя", "Ольга"},
                              {"город", "Казань"},
                              {"заметка", "Сказала \"перезвоните\""},
                              {"сумма", "2.5"},
                              {"телефон", "+7 900 765-43-21"}}),
      rec("anna@example.com", {{"имя", "Анна"}, {"город", "Санкт-Петербург"}, {"заметка", "строка 1\nстрока 2"}}),
      rec("Ёлка@example.org", {{"имя", "Ёлка"}}),
  };
  for (const char* file : {"emails_libreoffice.csv", "emails_libreoffice.xlsx", "emails_libreoffice.xlsm"}) {
    SCOPED_TRACE(file);
    auto got = load_emails_auto(kData / file);
    ASSERT_TRUE(got.ok()) << got.error().full();
    EXPECT_EQ(got->recipients, expected);
    // petr@пример.рф is invalid; the second Ivan and the second Ёлка are repeats; the row without
    // an address is not counted.
    EXPECT_EQ(got->skipped, 3u);
  }
}

// The upper-case .XLSX extension still selects the workbook reader. With column B the first one
// used, C becomes col2 and F col5, so columns are counted from B here. A boolean 1 becomes "true",
// an error keeps its text, a date serial stays a number, a blank-only cell is left out, and 42 in
// the address column is skipped.
TEST(EmailsXlsx, CellsOfEveryKindAsText) {
  test::TempDir dir;
  // No header: the first row holds an address. Numbers, booleans, errors and dates become text.
  const std::string rows =
      "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t> Oleg@Example.ru </t></is></c><c r=\"C3\"><v>79001234567</v></c>"
      "<c r=\"D3\"><v>1.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c><c r=\"F3\" t=\"e\"><v>#N/A</v></c></row>"
      "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t>anna@example.ru</t></is></c><c r=\"D4\"><v>45366</v></c>"
      "<c r=\"G4\" t=\"inlineStr\"><is><t>   </t></is></c></row>"
      "<row r=\"5\"><c r=\"B5\"><v>42</v></c></row>";
  const auto p = dir.write("list.XLSX", test::make_zip(test::minimal_workbook(rows)));
  auto got = load_emails_auto(p);
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(got->recipients,
            (EmailRecipients{
                rec("Oleg@Example.ru", {{"col2", "79001234567"}, {"col3", "1.5"}, {"col4", "true"}, {"col5", "#N/A"}}),
                rec("anna@example.ru", {{"col3", "45366"}}),
            }));
  EXPECT_EQ(got->skipped, 1u);  // 42 is no address
}

// What spreadsheet programs write: texts among the shared strings, the cells naming them by
// number. An address kept as it is there, one with blanks around it, one of the cell's own,
// repeats by number and by letter case; in order and out of order; and a workbook whose shared
// strings are mostly another column's notes.
TEST(EmailsXlsx, SharedStringsBecomeTheAddresses) {
  test::TempDir dir;
  // Each shared string item keeps its blanks through xml:space="preserve"; items are numbered from
  // 0 in order.
  const auto si = [](std::string_view text) { return fmt::format("<si><t xml:space=\"preserve\">{}</t></si>", text); };
  // Indices: 0 "E-mail", 1 "Имя", 2 anna, 3 Boris with blanks, 4 "Анна", 5 anna in capitals.
  const std::string sst =
      si("E-mail") + si("Имя") + si("anna@example.ru") + si(" Boris@Example.ru ") + si("Анна") + si("ANNA@example.ru");
  const auto row = [](int r, std::string cells) { return fmt::format("<row r=\"{}\">{}</row>", r, cells); };
  const auto shared = [](const char* ref, int n) { return fmt::format("<c r=\"{}\" t=\"s\"><v>{}</v></c>", ref, n); };
  const std::string row3 = row(3, shared("A3", 3));
  const std::string row4 = row(4, "<c r=\"A4\" t=\"inlineStr\"><is><t>oleg@example.ru</t></is></c>");
  // The header comes from shared strings 0 and 1, and row 2 pairs anna with Анна. Later rows add
  // Boris (trimmed), an inline oleg, anna in capitals (a repeat by case) and index 2 again (a
  // repeat by number), so 2 are skipped.
  const std::string head = row(1, shared("A1", 0) + shared("B1", 1)) + row(2, shared("A2", 2) + shared("B2", 4));
  const std::string tail = row(5, shared("A5", 5)) + row(6, shared("A6", 2));
  const EmailRecipients expected = {rec("anna@example.ru", {{"имя", "Анна"}}), rec("Boris@Example.ru"),
                                    rec("oleg@example.ru")};
  for (const auto& [name, rows] :
       {std::pair{"in order", head + row3 + row4 + tail}, std::pair{"out of order", head + row4 + row3 + tail}}) {
    SCOPED_TRACE(name);
    auto got = load_emails_auto(dir.write("shared.xlsx", test::make_zip(test::minimal_workbook(rows, sst))));
    ASSERT_TRUE(got.ok()) << got.error().full();
    EXPECT_EQ(got->recipients, expected);
    EXPECT_EQ(got->skipped, 2u);
  }

  // 2000 rows whose shared strings alternate address and a 60-character zero-padded note. The
  // notes form half of the shared string table, and every address must still be found. Row i + 2
  // names items 2 + 2i and 3 + 2i.
  std::string notes_sst = si("почта") + si("заметка");
  std::string notes_rows = row(1, shared("A1", 0) + shared("B1", 1));
  EmailRecipients with_notes;
  for (int i = 0; i < 2000; ++i) {
    const std::string address = fmt::format("client{}@example.ru", i);
    const std::string note = fmt::format("{:0>60}", i);
    notes_sst += si(address) + si(note);
    notes_rows += row(i + 2, shared(fmt::format("A{}", i + 2).c_str(), 2 + 2 * i) +
                                 shared(fmt::format("B{}", i + 2).c_str(), 3 + 2 * i));
    with_notes.push_back(address, {{"заметка", note}});
  }
  auto got = load_emails_auto(dir.write("notes.xlsx", test::make_zip(test::minimal_workbook(notes_rows, notes_sst))));
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(got->recipients, with_notes);
}

TEST(EmailsXlsx, Errors) {
  test::TempDir dir;
  // Each case writes bytes under a workbook extension. CSV text in a .xlsx file is reported as
  // "xlsx " plus the path, a workbook without sheets with its own message, and a broken sheet with
  // a message about the range.
  const auto no_sheets = test::workbook_without_sheets();
  const struct {
    const char* name;
    std::string bytes;
    std::string display;  // empty: "xlsx " and the path
  } cases[] = {
      {"csv_inside.xlsx", "email\noleg@example.ru\n", ""},
      {"no_sheets.xlsm", test::make_zip(no_sheets), "лист не найден"},
      {"bad_sheet.xlsx", test::make_zip(test::minimal_workbook("<row>")), "диапазон"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = dir.write(c.name, c.bytes);
    auto r = load_emails_table(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), c.display.empty() ? "xlsx " + path_to_utf8(p) : c.display);
  }
}

TEST(EmailsCsv, Errors) {
  // The display explains the encoding problem and what to save the file as, while the cause keeps
  // the reader's record-level error.
  const auto cp1251 = kData / "emails_cp1251.csv";
  auto bad = load_emails_table(cp1251);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(),
            "строка csv: файл не в кодировке UTF-8 (похоже на windows-1251) — сохраните его в Excel как «CSV UTF-8 "
            "(разделитель — запятая)»");
  EXPECT_EQ(bad.error().cause(), "запись 1: текст не в кодировке UTF-8");

  // What Excel's "Текст Юникод" writes: UTF-16 with its byte-order mark, tabs between fields;
  // and the same without the mark.
  const std::string utf8 = "Имя\tE-mail\r\nОлег\toleg@example.ru\r\n";
  // Builds little-endian UTF-16 by hand: the low byte, then the high byte of each code point. This
  // holds because every character here is ASCII or Cyrillic and needs no surrogate pair.
  std::string utf16;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = decode_next(utf8, i);
    utf16 += static_cast<char>(cp & 0xFF);
    utf16 += static_cast<char>(cp >> 8);
  }
  test::TempDir files;
  const std::string utf16_text =
      "строка csv: файл в кодировке UTF-16 («Текст Юникод»), а не UTF-8 — сохраните его в Excel как «CSV UTF-8 "
      "(разделитель — запятая)»";
  // UTF-16 text is recognised both with its leading FF FE mark and without it, and gets the same
  // advice.
  for (const std::string& bytes : {"\xFF\xFE" + utf16, utf16}) {
    auto r = load_emails_table(files.write("unicode.txt.csv", bytes));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), utf16_text);
  }

  // Far past any table's width: the bound, and what to do.
  auto commas = load_emails_table(files.write("commas.csv", std::string(20'000'000, ',')));
  ASSERT_FALSE(commas.ok());
  EXPECT_EQ(commas.error().display(),
            "строка csv: это не похоже на таблицу адресов — проверьте, что выбран нужный файл");
  EXPECT_EQ(commas.error().cause(), "запись 1: больше 16384 полей");

  test::TempDir dir;
  const auto missing = dir / "нет.csv";
  auto r = load_emails_table(missing);
  ASSERT_FALSE(r.ok());
  // A missing CSV file is reported as "csv " plus the path.
  EXPECT_EQ(r.error().display(), "csv " + path_to_utf8(missing));
}

TEST(EmailsAuto, ByExtension) {
  test::TempDir dir;
  const std::string content = "email,имя\noleg@example.ru,Олег\n";
  // Read as a text list, neither line is a valid address, so there are 0 recipients and 2 skipped.
  // Read as a table, the first row is a header and one recipient results.
  const LoadedEmails as_text{{}, 2};
  const LoadedEmails as_table{{rec("oleg@example.ru", {{"имя", "Олег"}})}, 0};
  const struct {
    const char* name;
    bool text;
  } cases[] = {{"list.txt", true},  {"LIST.TXT", true}, {"list.Txt", true},      {"list.csv", false},
               {"list.tsv", false}, {"list", false},    {"list.txt.csv", false}, {"list.CSV", false}};
  for (const auto& c : cases) {
    auto got = load_emails_auto(dir.write(c.name, content));
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().full();
    const auto& want = c.text ? as_text : as_table;
    EXPECT_EQ(got->recipients, want.recipients) << c.name;
    EXPECT_EQ(got->skipped, want.skipped) << c.name;
  }
}

}  // namespace
}  // namespace ostrel::core
