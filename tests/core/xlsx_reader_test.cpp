/*
 * Tests the spreadsheet reader on workbooks from several other writers and on hand-built archives.
 * A workbook is opened from a path or from bytes under size limits and lists its worksheets.
 * read_sheet gives a sheet that keeps its cells: used_range is zero-based first row, first column,
 * last row, last column. for_each_row hands over each row holding values by its offset from the
 * range's first row, and range_rows lists only those rows, in order. stream_rows instead reports
 * the row count and then each row as it is read, and take_shared_strings moves the workbook's
 * strings out afterwards.
 */
#include "core/xlsx_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/files/zip_builder.h"

namespace ostrel::core {
namespace {

using Kind = CellValue::Kind;

// Fixtures sit in an xlsx folder under the build's test data directory.
std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(::ostrel::test::build_paths::test_data_dir()) / "xlsx" / name;
}

// Every row of the first worksheet as trimmed cell texts, keyed by row offset.
std::vector<std::pair<uint32_t, std::vector<std::string>>> texts_of(const XlsxSheet& sheet) {
  std::vector<std::pair<uint32_t, std::vector<std::string>>> out;
  // Row cells start at the range's first column, so offsets and positions here are relative, not
  // sheet coordinates.
  sheet.for_each_row([&](uint32_t offset, const RowCells& cells) {
    std::vector<std::string> texts;
    for (const auto& c : cells) texts.push_back(cell_to_string(c));
    out.emplace_back(offset, std::move(texts));
  });
  return out;
}

// limits defaults to an empty XlsxLimits, which gives the default caps, such as the 256 MiB per
// part checked further down.
Result<XlsxSheet> read_first(std::string bytes, const XlsxLimits& limits = {}) {
  OSTREL_TRY(XlsxWorkbook book, XlsxWorkbook::open_bytes(std::move(bytes), limits));
  // A workbook with no worksheet is turned into an error, so callers can treat both failures
  // alike.
  if (!book.first_worksheet()) return make_error("no worksheet");
  return book.read_sheet(*book.first_worksheet());
}

XlsxSheet read_parts(const std::vector<test::ZipEntry>& parts) {
  auto sheet = read_first(test::make_zip(parts));
  // On failure the test is marked failed and an empty sheet returned, so the caller's own checks
  // still run and fail visibly.
  EXPECT_TRUE(sheet.ok()) << (sheet.ok() ? "" : sheet.error().full());
  return sheet.ok() ? std::move(sheet).value() : XlsxSheet{};
}

// Wraps sheet rows and optional shared strings into minimal_workbook's parts.
XlsxSheet read_sheet_data(const std::string& sheet_data, const std::string& sst = {}) {
  return read_parts(test::minimal_workbook(sheet_data, sst));
}

// ---- Workbooks written by other programs

TEST(XlsxReader, ReadsEveryFixtureFromOtherWriters) {
  struct Case {
    const char* file;
    Kind bool_kind;  // LibreOffice writes booleans as numbers
    const char* bool_text;
  };
  const Case cases[] = {
      {"exceljs_book.xlsx", Kind::Boolean, "true"}, {"exceljs_stream.xlsx", Kind::Boolean, "true"},
      {"sheetjs_sst.xlsx", Kind::Boolean, "true"},  {"sheetjs_plain.xlsx", Kind::Boolean, "true"},
      {"libreoffice.xlsx", Kind::Number, "1"},
  };
  // Thirty columns with only the first, second and last filled, so row 6 spans the whole range
  // width with gaps.
  std::vector<std::string> wide(30);
  wide[0] = "Ёлка 🎄";
  wide[1] = "=не формула";
  wide[29] = "далеко справа";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto book = XlsxWorkbook::open(fixture(c.file));
    ASSERT_TRUE(book.ok()) << book.error().full();
    ASSERT_EQ(book->worksheets().size(), 2u);
    EXPECT_EQ(book->worksheets()[0].name, "Контакты");
    EXPECT_EQ(book->worksheets()[1].name, "Прочее");
    auto sheet = book->read_sheet(*book->first_worksheet());
    ASSERT_TRUE(sheet.ok()) << sheet.error().full();

    // Forty rows by thirty columns, zero-based, though only seven rows hold values.
    EXPECT_EQ(sheet->used_range(), (CellRange{0, 0, 39, 29}));
    // Offset 5 is absent because that row has no values. Cell texts are trimmed, so the padded
    // cell reads without its spaces.
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> expected = {
        {0, {"Телефон", "Сообщение", "Пауза", "Имя", "Город"}},
        {1, {"79001234567", "Здравствуйте, {{4}}!", "5", "Анна", "Казань"}},
        {2, {"+7 (900) 765-43-21", "Привет, _name_ из _city_", "", "Олег", "Москва"}},
        {3, {"89001112233", "Ирина!", c.bool_text, "Ирина", "45366"}},
        {4, {"9001234567", "6", "1.5", "#DIV/0!", "пробелы вокруг"}},
        {6, wide},
        {39, {"", "одинокая"}},
    };
    EXPECT_EQ(texts_of(*sheet), expected);

    const auto rows = sheet->range_rows();
    // range_rows skips empty rows, so index 5 is offset 6 and index 6 is offset 39.
    ASSERT_EQ(rows.size(), 7u);
    // The value is kept as a double; cell_to_string writes it back as plain digits.
    EXPECT_EQ(rows[1][0], CellValue::make_number(79001234567.0));  // a phone typed as a number
    EXPECT_EQ(rows[2][0].kind, Kind::Text);
    EXPECT_EQ(rows[2][2].kind, Kind::Empty);                // gap in the middle of the row
    EXPECT_EQ(rows[3][1], CellValue::make_text("Ирина!"));  // formula through its cached value
    EXPECT_EQ(rows[3][2].kind, c.bool_kind);
    EXPECT_EQ(rows[3][4], CellValue::make_number(45366));  // a date is its serial number
    EXPECT_EQ(rows[4][1], CellValue::make_number(6));
    EXPECT_EQ(rows[4][3], CellValue::make_error("#DIV/0!"));
    EXPECT_EQ(rows[4][4].text, "  пробелы вокруг  ");  // the reader keeps text as written
    EXPECT_EQ(rows[5][1], CellValue::make_text("=не формула"));
  }
}

// ---- Hand-made parts for what the fixtures do not show

TEST(XlsxReader, StrictNamespacePrefixesAndAbsoluteTargets) {
  const std::string ns = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  const std::string rel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  // Strict-namespace parts with prefixed element names, plus an absolute target resolved from the
  // package root. A relative target with .. and . is resolved against the workbook's folder. A
  // chartsheet listed first is passed over by the first-worksheet lookup.
  const XlsxSheet sheet = read_parts({
      {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"a\" Type=\"" + rel +
                          "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
      {"book/main.xml", "<x:workbook xmlns:x=\"" + ns + "\" xmlns:rel=\"" + rel +
                            "\"><x:sheets><x:sheet name=\"Диаграмма\" sheetId=\"1\" rel:id=\"c\"/>"
                            "<x:sheet name=\"Данные\" sheetId=\"2\" rel:id=\"s\"/></x:sheets></x:workbook>"},
      {"book/_rels/main.xml.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"c\" Type=\"" + rel +
                                       "/chartsheet\" Target=\"charts/c1.xml\"/><Relationship Id=\"s\" Type=\"" + rel +
                                       "/worksheet\" Target=\"../sheets/./data.xml\"/><Relationship Id=\"t\" Type=\"" +
                                       rel + "/sharedStrings\" Target=\"/book/strings.xml\"/></Relationships>"},
      {"sheets/data.xml", "<x:worksheet xmlns:x=\"" + ns +
                              "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c>"
                              "<x:c r=\"C2\"><x:v>79001234567</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
      {"book/strings.xml", "<x:sst xmlns:x=\"" + ns + "\"><x:si><x:t>строгий</x:t></x:si></x:sst>"},
  });
  EXPECT_EQ(sheet.name(), "Данные");
  // The only cells are B2 and C2, so the range is row 1, columns 1 to 2, and its single row has
  // offset 0.
  EXPECT_EQ(sheet.used_range(), (CellRange{1, 1, 1, 2}));
  EXPECT_EQ(texts_of(sheet),
            (std::vector<std::pair<uint32_t, std::vector<std::string>>>{{0, {"строгий", "79001234567"}}}));
}

TEST(XlsxReader, SharedStringsRichTextPhoneticRunsAndEscapes) {
  // Rich-text runs are joined, phonetic runs dropped, and _xHHHH_ escapes decoded. A surrogate
  // pair becomes one character and a lone surrogate the replacement character. _x005F_ escapes the
  // underscore, so the escape after it stays literal.
  const std::string sst =
      "<si><t>просто</t></si>"
      "<si><r><rPr><b/></rPr><t>Жир</t></r><r><t xml:space=\"preserve\"> и тонко</t></r></si>"
      "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
      "<si><t>a_x000D__x000A_b_x005F_x0041_c_xD83C__xDF84_d_xD800_e_x0041_</t></si>"
      "<si><t xml:space=\"preserve\">   </t></si>"
      "<si><t><![CDATA[<cdata> & co]]></t></si>";
  std::string cells;
  for (int i = 0; i < 6; ++i) cells += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
  const XlsxSheet sheet = read_sheet_data("<row>" + cells + "</row>", sst);
  const auto rows = sheet.range_rows();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 6u);
  EXPECT_EQ(rows[0][0].text, "просто");
  EXPECT_EQ(rows[0][1].text, "Жир и тонко");
  EXPECT_EQ(rows[0][2].text, "東京");
  EXPECT_EQ(rows[0][3].text,
            "a\r\nb_x0041_c🎄d\xEF\xBF\xBD"
            "eA");
  EXPECT_EQ(rows[0][4].text, "   ");
  // Text made only of spaces is kept as written; only cell_to_string trims it to empty.
  EXPECT_EQ(cell_to_string(rows[0][4]), "");
  EXPECT_EQ(rows[0][5].text, "<cdata> & co");
}

TEST(XlsxReader, SheetsBeyondThePlainFormReadTheSame) {
  // A comment midway and a line end with a carriage return: read again from the start.
  const std::string plain = "<row><c t=\"s\"><v>0</v></c><c><v>1</v></c></row><row><c><v>2</v></c></row>";
  const std::string commented =
      "<row><c t=\"s\"><v>0</v></c><c><v>1</v></c></row><!-- note -->\r\n<row><c><v>2</v></c></row>";
  const auto expected = texts_of(read_sheet_data(plain, "<si><t>x</t></si>"));
  ASSERT_EQ(expected.size(), 2u);
  // Both readings must give identical rows.
  EXPECT_EQ(texts_of(read_sheet_data(commented, "<si><t>x</t></si>")), expected);
}

TEST(XlsxReader, CellKindsAndFormulas) {
  const XlsxSheet sheet = read_sheet_data(
      "<row r=\"1\">"
      "<c r=\"A1\" t=\"inlineStr\"><is><t>встроенная</t></is></c>"
      "<c r=\"B1\" t=\"str\"><f>A1</f><v>итог_x0021_</v></c>"
      "<c r=\"C1\" t=\"b\"><v>0</v></c>"
      "<c r=\"D1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"E1\" t=\"n\"><v>1.5E+2</v></c>"
      "<c r=\"F1\"><f>NOW()</f></c>"  // formula without a cached value: no value
      "<c r=\"G1\" t=\"d\"><v>2024-03-15T12:00:00Z</v></c>"
      "<c r=\"H1\" t=\"d\"><v>1900-01-01</v></c>"
      "<c r=\"I1\" s=\"3\"/>"
      "<c r=\"J1\"><v>не число</v></c>"
      "<c r=\"K1\"><v>-0.25</v></c>"
      "</row>");
  const auto rows = sheet.range_rows();
  ASSERT_EQ(rows.size(), 1u);
  // F1's formula has no cached value and I1 has only a style, so both are empty. A date-time
  // becomes a serial day number, with noon adding half a day. A number cell whose value does not
  // parse is kept as text.
  const RowCells expected = {
      CellValue::make_text("встроенная"), CellValue::make_text("итог!"), CellValue::make_boolean(false),
      CellValue::make_error("#N/A"),      CellValue::make_number(150),   CellValue{},
      CellValue::make_number(45366.5),    CellValue::make_number(1),     CellValue{},
      CellValue::make_text("не число"),   CellValue::make_number(-0.25),
  };
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(cell_to_string(rows[0][2]), "false");
  EXPECT_EQ(cell_to_string(rows[0][3]), "#N/A");
}

TEST(XlsxReader, CellsAndRowsWithoutReferences) {
  // Rows and cells without "r" follow the previous one; a cell's own "r" wins.
  const XlsxSheet sheet = read_sheet_data(
      "<row><c><v>1</v></c><c><v>2</v></c></row>"
      "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>"
      "<row r=\"5\"><c><v>5</v></c></row>"
      "<row><c r=\"B\"><v>6</v></c></row>");
  // Unnumbered rows and cells continue from the previous one. C2 is followed by D2, and the row
  // after r=5 is row 6. A bare column letter keeps the current row.
  EXPECT_EQ(sheet.used_range(), (CellRange{0, 0, 5, 3}));
  const std::vector<std::pair<uint32_t, std::vector<std::string>>> expected = {
      {0, {"1", "2"}}, {1, {"", "", "3", "4"}}, {4, {"5"}}, {5, {"", "6"}}};
  EXPECT_EQ(texts_of(sheet), expected);
}

TEST(XlsxReader, UsedRangeIsSparseAndCountsOnlyValues) {
  // A stray cell at the sheet's far corner gives two short rows, not a huge rectangle.
  {
    const XlsxSheet sheet = read_sheet_data(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>угол</t></is></c></row>");
    // The range runs to the last row and column a sheet allows, yet only two rows hold values.
    EXPECT_EQ(sheet.used_range(), (CellRange{0, 0, 1048575, 16383}));
    EXPECT_EQ(sheet.value_row_count(), 2u);
    // Each row holds only its values: the far one is one cell, looked up by its column.
    struct Seen {
      uint32_t offset;
      size_t width;
      std::vector<uint32_t> columns;
      std::string first, last;
      bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    sheet.for_each_row([&](uint32_t offset, const RowCells& cells) {
      // cells.size() is the row's width up to its last value, while present() lists only the cells
      // stored. Reading an absent column gives an empty cell.
      Seen s{offset, cells.size(), {}, cell_to_string(cells[0]), cell_to_string(cells[cells.size() - 1])};
      for (const auto& p : cells.present()) s.columns.push_back(p.col);
      seen.push_back(std::move(s));
    });
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 1, {0}, "1", "1"}, {1048575, 16384, {16383}, "", "угол"}}));
  }
  // Styled empty cells and empty strings do not widen the range; it starts at the first value.
  {
    const XlsxSheet sheet = read_sheet_data(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"F1\" t=\"inlineStr\"><is><t></t></is></c></row>"
        "<row r=\"3\"><c r=\"C3\"><v>79001234567</v></c><c r=\"D3\" t=\"str\"><v>x</v></c></row>"
        "<row r=\"4\"><c r=\"D4\"><v>2</v></c></row>");
    // Neither the styled A1 nor the empty string in F1 counts, so the range starts at C3. C3 to D4
    // is rows 2..3, columns 2..3.
    EXPECT_EQ(sheet.used_range(), (CellRange{2, 2, 3, 3}));
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> expected = {{0, {"79001234567", "x"}},
                                                                                 {1, {"", "2"}}};
    // Row 4 has nothing in column C, so its first relative cell is empty.
    EXPECT_EQ(texts_of(sheet), expected);
  }
  // An empty sheet has no range and no rows.
  {
    const XlsxSheet sheet = read_sheet_data("<row r=\"1\"><c r=\"A1\" s=\"2\"/></row>");
    EXPECT_FALSE(sheet.used_range().has_value());
    EXPECT_TRUE(sheet.range_rows().empty());
  }
}

TEST(XlsxReader, OutOfOrderAndRepeatedCellsKeepTheLastWritten) {
  const XlsxSheet sheet = read_sheet_data(
      "<row r=\"2\"><c r=\"B2\"><v>22</v></c><c r=\"A2\"><v>21</v></c></row>"
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><v>99</v></c></row>");
  // Rows come out sorted by row number, and the second B2 overwrites the first.
  const std::vector<std::pair<uint32_t, std::vector<std::string>>> expected = {{0, {"1"}}, {1, {"21", "99"}}};
  EXPECT_EQ(texts_of(sheet), expected);
}

// Rows made as they are read come as the sheet that keeps its cells gives them, and with
// the same count first: in order, out of order, read again by expat, of every kind.
TEST(XlsxReader, StreamedRowsAreTheKeptSheetsRows) {
  struct Case {
    const char* what;
    std::string sheet_data;
  };
  const Case cases[] = {
      {"plain", "<row><c t=\"s\"><v>0</v></c><c><v>1</v></c></row><row><c><v>2</v></c></row>"},
      {"range from C3, rows apart",
       "<row r=\"3\"><c r=\"D3\"><v>1</v></c></row><row r=\"7\"><c r=\"C7\"><v>2</v></c><c r=\"F7\"><v>3</v></c>"
       "</row>"},
      {"out of order and repeated",
       "<row r=\"2\"><c r=\"B2\"><v>22</v></c><c r=\"A2\"><v>21</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
       "</row><row r=\"2\"><c r=\"B2\"><v>99</v></c></row>"},
      {"a cell of a later row inside a row", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A3\"><v>3</v></c></row>"},
      {"a comment: read again by expat",
       "<row><c t=\"s\"><v>0</v></c></row><!-- note -->\r\n<row><c t=\"inlineStr\"><is><t>в</t></is></c></row>"},
      {"every kind",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>встроенная</t></is></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
       "<c r=\"C1\" t=\"e\"><v> </v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c><c r=\"E1\"><v>1.5</v></c>"
       "<c r=\"F1\" t=\"s\"><v>1</v></c></row>"},
      {"no values", "<row r=\"1\"><c r=\"A1\" s=\"2\"/></row>"},
  };
  // Counts, across cases, the cells that carry a shared-string number. F1 of the every-kind case
  // names the empty second string and yields no stored cell.
  size_t shared_cells = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book =
        XlsxWorkbook::open_bytes(test::make_zip(test::minimal_workbook(c.sheet_data, "<si><t>x</t></si><si/>")));
    ASSERT_TRUE(book.ok()) << book.error().full();
    auto kept = book->read_sheet(*book->first_worksheet());
    ASSERT_TRUE(kept.ok()) << kept.error().full();
    std::vector<std::pair<uint32_t, RowCells>> expected;
    kept->for_each_row([&](uint32_t offset, const RowCells& cells) { expected.emplace_back(offset, cells); });

    std::optional<size_t> count;
    std::vector<std::pair<uint32_t, RowCells>> streamed;
    const Status read = book->stream_rows(
        *book->first_worksheet(), [&](size_t rows) { count = rows; },
        [&](uint32_t offset, const RowCells& cells) {
          EXPECT_TRUE(count.has_value()) << "the count comes before the rows";
          streamed.emplace_back(offset, cells);
        });
    ASSERT_TRUE(read.ok()) << read.error().full();
    EXPECT_EQ(streamed, expected);
    // The count is the number of rows holding values, the same figure the kept sheet reports.
    EXPECT_EQ(count, kept->value_row_count());

    // Where each text is kept comes along too, and a shared string's number names that text.
    const auto shared_numbers = [](const std::vector<std::pair<uint32_t, RowCells>>& rows) {
      std::vector<uint32_t> out;
      for (const auto& [offset, cells] : rows)
        for (const auto& p : cells.present()) out.push_back(p.shared);
      return out;
    };
    EXPECT_EQ(shared_numbers(streamed), shared_numbers(expected));
    kept = XlsxSheet();  // the shared strings are then the workbook's alone, and move out whole
    // take_shared_strings is called on the workbook as an rvalue, moving its strings out; the
    // workbook is not used afterwards.
    const TextStore strings = std::move(*book).take_shared_strings();
    ASSERT_EQ(strings.size(), 2u);
    for (const auto& [offset, cells] : streamed) {
      for (const auto& p : cells.present()) {
        // kNotShared marks cells whose text did not come from the shared strings.
        if (p.shared == RowCells::Present::kNotShared) continue;
        ++shared_cells;
        // The number a streamed cell carries indexes the moved-out store and gives back that
        // cell's text.
        EXPECT_EQ(strings.at(p.shared), p.value.text);
      }
    }
  }
  EXPECT_EQ(shared_cells, 2u);  // the plain case's and the comment case's
}

TEST(XlsxReader, PartNamesIgnoreCaseBackslashesAndPercentEscapes) {
  auto parts = test::minimal_workbook("<row><c t=\"d\"><v>1904-01-02</v></c></row>");
  // date1904 shifts the epoch, so 1904-01-02 becomes serial 1.
  parts[2].data.replace(parts[2].data.find("<sheets>"), 8, "<workbookPr date1904=\"1\"/><sheets>");
  parts[3].data.replace(parts[3].data.find("worksheets/sheet1.xml"), 21, "worksheets/sheet%201.xml");
  // The relationship target is percent-escaped and lower-case, while the part name uses
  // backslashes and capitals; the two must still match.
  parts[4].name = "XL\\Worksheets\\Sheet 1.xml";
  EXPECT_EQ(texts_of(read_parts(parts)), (std::vector<std::pair<uint32_t, std::vector<std::string>>>{{0, {"1"}}}));
}

TEST(XlsxReader, MissingRootRelationshipsFallBackToTheUsualPlace) {
  auto parts = test::minimal_workbook("<row><c><v>7</v></c></row>");
  // Index 1 is the root relationships part in minimal_workbook's order.
  parts.erase(parts.begin() + 1);  // _rels/.rels
  EXPECT_EQ(texts_of(read_parts(parts)), (std::vector<std::pair<uint32_t, std::vector<std::string>>>{{0, {"7"}}}));
}

TEST(XlsxReader, WorkbookWithoutWorksheets) {
  const auto parts = test::workbook_without_sheets();
  auto book = XlsxWorkbook::open_bytes(test::make_zip(parts));
  ASSERT_TRUE(book.ok()) << book.error().full();
  // No worksheet is not an error at open: first_worksheet returns null, and callers must check it.
  EXPECT_EQ(book->first_worksheet(), nullptr);
}

// ---- Bad input

TEST(XlsxReader, BadFilesGiveClearErrors) {
  test::TempDir dir;
  // Builds a valid workbook and replaces one part with broken data: index 2 is workbook.xml, 4 the
  // sheet and 5 the shared strings.
  auto workbook_with = [](size_t index, std::string data) {
    auto parts = test::minimal_workbook("<row><c t=\"s\"><v>0</v></c></row>", "<si><t>x</t></si>");
    parts[index].data = std::move(data);
    return test::make_zip(parts);
  };
  auto no_workbook = test::minimal_workbook("");
  no_workbook.erase(no_workbook.begin() + 1, no_workbook.begin() + 3);  // .rels and workbook.xml
  // A package whose root relationship points to a word-processing document, not a workbook. It
  // opens as a zip yet has no xl/workbook.xml.
  const std::string docx = test::make_zip(
      {{"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
        " Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"}});
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // expected cause
  };
  // The truncated zip keeps only its first 200 bytes, too few to read as an archive. The entity
  // case is refused at the DOCTYPE itself, so the nested entities are never used.
  const Case cases[] = {
      {"empty file", "", "файл не является архивом zip"},
      {"text file", "Телефон;Имя\n79001234567;Анна\n", "файл не является архивом zip"},
      {"truncated zip", workbook_with(4, "<worksheet/>").substr(0, 200), "файл не является архивом zip"},
      {"zip without a workbook", test::make_zip(no_workbook), "в файле нет книги Excel (xl/workbook.xml)"},
      {"a text document", docx, "в файле нет книги Excel (xl/workbook.xml)"},
      {"broken workbook.xml", workbook_with(2, "<workbook><sheets>"),
       "ошибка XML в xl/workbook.xml (позиция 17): Start-end tags mismatch"},
      {"broken shared strings", workbook_with(5, "<sst><si><t>x</si></sst>"),
       "ошибка XML в xl/sharedStrings.xml (позиция 15): mismatched tag"},
      {"bytes that are not UTF-8", workbook_with(5, "<sst><si><t>bad \xFF byte</t></si></sst>"),
       "ошибка XML в xl/sharedStrings.xml (позиция 16): not well-formed (invalid token)"},
      {"entity declarations",
       workbook_with(5,
                     "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                     "<sst><si><t>&b;</t></si></sst>"),
       "ошибка XML в xl/sharedStrings.xml (позиция 14): объявление DOCTYPE не допускается"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is written to disk and opened by path, so file reading is exercised as well.
    auto book = XlsxWorkbook::open(dir.write("book.xlsx", c.bytes));
    ASSERT_FALSE(book.ok());
    EXPECT_EQ(book.error().display(), c.error);
  }
  auto missing = XlsxWorkbook::open(dir / "нет такого.xlsx");
  ASSERT_FALSE(missing.ok());
  // The system's message for a missing file varies, so only its presence is checked.
  EXPECT_FALSE(missing.error().display().empty());
}

TEST(XlsxReader, BadSheetsGiveClearErrors) {
  struct Case {
    const char* what;
    std::string sheet_data;
    std::string error;
  };
  // Messages are compared by prefix, since some go on with a position or detail.
  const Case cases[] = {
      {"malformed XML", "<row><c><v>1</v></row>", "ошибка XML в xl/worksheets/sheet1.xml"},
      {"unclosed document", "<row>", "ошибка XML в xl/worksheets/sheet1.xml"},
      {"shared string out of range", "<row><c t=\"s\"><v>5</v></c></row>", "нет общей строки с номером 5"},
      {"bad reference", "<row><c r=\"1A\"><v>1</v></c></row>", "неверная ссылка на ячейку: 1A"},
      {"column past XFD", "<row><c r=\"XFE1\"><v>1</v></c></row>", "ячейка за пределами листа: XFE1"},
      {"row past the sheet", "<row r=\"1048577\"><c><v>1</v></c></row>", kSheetTooManyRows},
      {"cell past the last row", "<row><c r=\"A1048577\"><v>1</v></c></row>", kSheetTooManyRows},
      {"one row more than a sheet holds, rows without numbers",
       [] {
         // 1048577 unnumbered rows: one more than the 1048576 a sheet holds.
         std::string rows;
         for (int i = 0; i < 1048577; ++i) rows += "<row><c><v>1</v></c></row>";
         return rows;
       }(),
       kSheetTooManyRows},
      {"row number zero", "<row r=\"0\"><c><v>1</v></c></row>", "неверный номер строки: 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = test::make_zip(test::minimal_workbook(c.sheet_data, "<si><t>x</t></si>"));
    auto sheet = read_first(bytes);
    ASSERT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.error().display().substr(0, c.error.size()), c.error);
    // Rows made as they are read fail the same way, before any row is handed on.
    auto book = XlsxWorkbook::open_bytes(bytes);
    ASSERT_TRUE(book.ok());
    size_t rows_seen = 0;
    const Status streamed = book->stream_rows(
        *book->first_worksheet(), [](size_t) {}, [&](uint32_t, const RowCells&) { ++rows_seen; });
    ASSERT_FALSE(streamed.ok());
    EXPECT_EQ(streamed.error().display(), sheet.error().display());
    // Even when the fault lies in the last of a million rows, no row has been passed on. Rows
    // reach the callback only once the whole sheet has been read without error.
    EXPECT_EQ(rows_seen, 0u);
  }
}

TEST(XlsxReader, EmptySharedStringCellsAndStrictDurations) {
  // <v/> for a shared string (some writers leave it so) is an empty cell, not a broken file;
  // a strict workbook's t="d" duration is its serial number, as the transitional form keeps it.
  const XlsxSheet sheet = read_sheet_data(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v/></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
      "<c r=\"C1\" t=\"s\"><v> </v></c><c r=\"D1\" t=\"s\"></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>PT0H11M0.000S</v></c><c r=\"B2\" t=\"d\"><v>P1DT12H</v></c>"
      "<c r=\"C2\" t=\"d\"><v>-PT6H</v></c><c r=\"D2\" t=\"d\"><v>P1W</v></c>"
      "<c r=\"E2\" t=\"d\"><v>P1M</v></c><c r=\"F2\" t=\"d\"><v>PT</v></c>"
      "<c r=\"G2\" t=\"d\"><v>PT1,5S</v></c></row>",
      "<si><t>есть</t></si>");
  const auto rows = sheet.range_rows();
  ASSERT_EQ(rows.size(), 2u);
  // A shared-string cell with an empty v, a space, or no v at all is empty, so the row ends at B1,
  // its last value.
  EXPECT_EQ(rows[0], (RowCells{CellValue{}, CellValue::make_text("есть")}));
  ASSERT_EQ(rows[1].size(), 7u);
  // Durations become days: 11 minutes is 11/1440, P1DT12H is 1.5, -PT6H is -0.25 and P1W is 7.
  // PT1,5S takes the comma as a decimal point, giving 1.5/86400.
  EXPECT_NEAR(rows[1][0].number, 11.0 / 1440, 1e-12);
  EXPECT_EQ(rows[1][0].kind, Kind::Number);
  EXPECT_EQ(rows[1][1], CellValue::make_number(1.5));
  EXPECT_EQ(rows[1][2], CellValue::make_number(-0.25));
  EXPECT_EQ(rows[1][3], CellValue::make_number(7));
  // A month has no length in days, and "PT" says nothing: both stay as written.
  EXPECT_EQ(rows[1][4], CellValue::make_text("P1M"));
  EXPECT_EQ(rows[1][5], CellValue::make_text("PT"));
  EXPECT_NEAR(rows[1][6].number, 1.5 / 86400, 1e-15);
}

TEST(XlsxReader, AHugeCellOrAttributeInASmallFileIsRefusedAtOnce) {
  // One cell of 200 MB text in a file of a few hundred kilobytes: refused at its bound, before
  // the rest is unpacked. The same for an inline string, a shared string and an attribute.
  const size_t huge = size_t{200} << 20;
  auto parts = test::minimal_workbook("");
  const std::string sheet_part = parts.back().name;
  const std::string sheet_xml = parts.back().data;
  parts.pop_back();
  // The sheet is split at </sheetData>, so each case can put its filler inside sheetData and close
  // the document after it.
  const std::string head = sheet_xml.substr(0, sheet_xml.find("</sheetData>"));
  const std::string end = "</sheetData></worksheet>";
  struct Case {
    const char* what;
    std::string part, head, tail;
    std::string error;
  };
  const Case cases[] = {
      {"a value", sheet_part, head + "<row><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"str\"><v>", "</v></c></row>" + end,
       "ячейка B1: текст длиннее 1 МиБ, а Excel хранит в ячейке не больше 32 767 знаков"},
      {"an inline string", sheet_part, head + "<row r=\"3\"><c t=\"inlineStr\"><is><t>", "</t></is></c></row>" + end,
       "ячейка A3: текст длиннее 1 МиБ"},
      {"an attribute", sheet_part, head + "<row><c r=\"A1\" x=\"", "\"><v>1</v></c></row>" + end,
       "тег XML длиннее 1 МиБ"},
      {"a comment, read by expat", sheet_part, head + "<!-- ", " --></row>" + end, "тег XML длиннее 1 МиБ"},
      {"a shared string", "xl/sharedStrings.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>x</t></si><si><t>)",
       "</t></si></sst>", "общая строка 1: текст длиннее 1 МиБ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<test::ZipEntry> entries = parts;
    // For the shared-string case the filler goes into the strings part, so the sheet part is added
    // whole.
    if (c.part != sheet_part) entries.push_back({sheet_part, sheet_xml});
    // The filler of 200 MiB is compressed into the chosen part between head and tail, so the
    // archive stays under 1 MiB.
    const std::string zip = test::make_zip_with_filler(entries, c.part, c.head, 'x', huge, c.tail);
    EXPECT_LT(zip.size(), size_t{1} << 20);
    auto sheet = read_first(zip);
    ASSERT_FALSE(sheet.ok());
    // Each bound is 1 MiB of text or tag; a value cell's message also names the per-cell character
    // limit.
    EXPECT_EQ(sheet.error().display().substr(0, c.error.size()), c.error);
  }
  // A cell just under the bound is read whole.
  const std::string long_text(size_t{1} << 20, 'y');
  // 1 << 20 bytes: a text of exactly 1 MiB is kept whole, so only longer text is refused.
  const auto rows = read_sheet_data("<row><c t=\"inlineStr\"><is><t>" + long_text + "</t></is></c></row>").range_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text.size(), long_text.size());
}

TEST(XlsxReader, ZipBombsAndHugeArchivesAreRefused) {
  // A sheet that unpacks past the cap of one part: the default cap of 256 MiB.
  {
    auto parts = test::minimal_workbook("");
    parts.pop_back();  // the sheet comes as the bomb
    // Zeros compress to almost nothing, so one byte past 256 MiB fits in an archive under 1 MiB.
    const std::string zip = test::make_zip_with_zeros(parts, "xl/worksheets/sheet1.xml", (size_t{256} << 20) + 1);
    EXPECT_LT(zip.size(), size_t{1} << 20);
    auto sheet = read_first(zip);
    ASSERT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.error().display(), "xl/worksheets/sheet1.xml распаковывается больше чем в 256 МиБ");
  }
  {
    auto parts = test::minimal_workbook("<row><c><v>1</v></c></row>");
    parts[4].data += std::string(5000, ' ');
    // The second field, 4096, caps each part's unpacked size; the 5000 trailing spaces push the
    // sheet past it.
    const XlsxLimits small{size_t{1} << 30, 4096, 100};
    auto sheet = read_first(test::make_zip(parts), small);
    ASSERT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.error().display(), "xl/worksheets/sheet1.xml распаковывается больше чем в 4 КиБ");
  }
  {
    std::vector<test::ZipEntry> many = test::minimal_workbook("");
    // Ten thousand empty entries plus the workbook's own parts exceed the 10000 entries allowed by
    // default.
    for (int i = 0; i < 10000; ++i) many.push_back({"junk/" + std::to_string(i), ""});
    auto book = XlsxWorkbook::open_bytes(test::make_zip(many));
    ASSERT_FALSE(book.ok());
    EXPECT_EQ(book.error().display(), "в архиве больше 10000 файлов");
  }
  {
    // 2048 bytes against a 1 KiB cap in the first field. The size check comes before any zip
    // parsing, so the error is about size, not format.
    auto book = XlsxWorkbook::open_bytes(std::string(2048, 'x'), XlsxLimits{1024, 1024, 10});
    ASSERT_FALSE(book.ok());
    EXPECT_EQ(book.error().display(), "файл больше 1 КиБ");
  }
}

// ---- Cell text

TEST(CellText, NumbersInShortestPlainForm) {
  struct Case {
    double value;
    const char* text;
  };
  // Numbers print in the shortest form that reads back exactly, never in exponent form. 1e20 and
  // 1e21 are written out, 1e-7 as 0.0000001 and negative zero as 0. 0.1 + 0.2 keeps its 17
  // significant digits.
  const Case cases[] = {
      {79001234567.0, "79001234567"},
      {5, "5"},
      {1.5, "1.5"},
      {0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {1e20, "100000000000000000000"},
      {1e-7, "0.0000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {45366.5, "45366.5"},
      {123.456, "123.456"},
      {15.0, "15"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::max(), nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = format_cell_number(c.value);
    // A null text marks the case that is checked by shape instead of by value.
    if (c.text) {
      EXPECT_EQ(text, c.text) << c.value;
    } else {
      // The largest double has 309 digits before the point, all written out with no fraction.
      EXPECT_EQ(text.size(), 309u);
      EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
    }
  }
  EXPECT_EQ(cell_to_string(CellValue::make_number(79001234567.0)), "79001234567");
  // Text cells are trimmed by Unicode white space, so the leading no-break space and trailing tab
  // go.
  EXPECT_EQ(cell_to_string(CellValue::make_text("\xC2\xA0 текст\t")), "текст");
  EXPECT_EQ(cell_to_string(CellValue::make_boolean(true)), "true");
  EXPECT_EQ(cell_to_string(CellValue{}), "");
}

}  // namespace
}  // namespace ostrel::core
