#include "core/import.h"

#include <gtest/gtest.h>

#include "core/avito_report.h"
#include "core/fs_path.h"
#include "core/recipient_identity.h"
#include "core/report.h"
#include "core/run_progress.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/files/zip_builder.h"

namespace ostrel::core {
namespace {

using Numbers = std::vector<std::string>;
using People = std::unordered_set<std::string>;

// Where an exclusion file's reading found a person: a column's header ("столбец N" for one
// without), "строка N" for a row of a table above its header or a line of a text; "-" when not
// at all.
std::string where(const Exclusions& e, const std::string& person) {
  const auto at = e.source_of.find(person);
  if (at == e.source_of.end()) return "-";
  const ExclusionSource& s = e.sources[at->second];
  if (s.kind == ExclusionSource::Kind::Row) return "строка " + std::to_string(s.index);
  return s.header.empty() ? "столбец " + std::to_string(s.index + 1) : s.header;
}

// Everyone of `people` is kept out, and none of `spared`.
void expect_people(const Exclusions& e, const People& people, const People& spared = {}) {
  for (const std::string& p : people) EXPECT_TRUE(e.people.contains(p)) << p << " is not kept out";
  for (const std::string& p : spared) EXPECT_FALSE(e.people.contains(p)) << p << " is kept out";
}

TEST(PhoneListTxt, EveryWrittenFormCrlfAndRepeats) {
  test::TempDir dir;
  const auto p = dir.write("phones.txt",
                           "\xEF\xBB\xBF+7 (900) 123-45-67\r\n"
                           "8-900-123-45-67\r\n"
                           "9001234567\r\n"
                           "89001234567\r\n"
                           "  8 (926) 111 22 33  \r\n"
                           "тел.: 916-000-11-22\r\n"
                           "\r\n"
                           "Телефон\r\n"
                           "12345\r\n"
                           "77777777777\r\n"
                           "+7\u00a0916\u00a0000\u00a011\u00a022\r\n"
                           "79260000001");
  auto got = load_phone_list_txt(p, false);
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(*got, (Numbers{"9001234567", "9160001122", "9260000001", "9261112233"}));
}

// Two numbers on one line are two recipients; a day and month, or a rest that is no number,
// beside a number do not join it.
TEST(PhoneListTxt, NumbersSideBySideAndDaysBesideThem) {
  test::TempDir dir;
  const auto p = dir.write("phones.txt",
                           "8 900 111-22-91 8 900 111-22-92\r\n"
                           "8 900 111-22-33 (12.05)\r\n"
                           "12/05 89001112244\r\n"
                           "8 900 111 22 55 8 900 111\r\n");
  EXPECT_EQ(*load_phone_list_txt(p, false),
            (Numbers{"9001112233", "9001112244", "9001112255", "9001112291", "9001112292"}));
  EXPECT_EQ(*load_phone_list_txt(p, true),
            (Numbers{"89001112233", "89001112244", "89001112255", "89001112291", "89001112292"}));
}

TEST(PhoneListTxt, FullNumberModeKeepsEveryDigitAndSortsAsText) {
  test::TempDir dir;
  const auto p = dir.write("phones.txt", "23\n+44 7911 123456\n12345\n+7 (900) 123-45-67\n1111\n5\n12345\n");
  auto got = load_phone_list_txt(p, true);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (Numbers{"12345", "23", "447911123456", "79001234567"}));
}

TEST(PhoneListTxt, SortedByteByByte) {
  test::TempDir dir;
  const auto p = dir.write("phones.txt", "9261234567\n9161234567\n9001234567\n9161234567\n");
  EXPECT_EQ(*load_phone_list_txt(p, false), (Numbers{"9001234567", "9161234567", "9261234567"}));
}

TEST(PhoneListTxt, EmptyFileGivesEmptyList) {
  test::TempDir dir;
  EXPECT_TRUE(load_phone_list_txt(dir.write("empty.txt", ""), false)->empty());
  EXPECT_TRUE(load_phone_list_txt(dir.write("words.txt", "Телефон\nнет\n"), false)->empty());
}

TEST(PhoneListTxt, Errors) {
  test::TempDir dir;
  const auto missing = dir / "нет такого.txt";
  auto r = load_phone_list_txt(missing, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "открыть " + path_to_utf8(missing));
  EXPECT_FALSE(r.error().cause().empty());
  EXPECT_NE(r.error().cause(), r.error().display());

  auto dir_r = load_phone_list_txt(dir.path(), false);
  ASSERT_FALSE(dir_r.ok());
  EXPECT_EQ(dir_r.error().display(), "открыть " + path_to_utf8(dir.path()));

  // A cp1251 line ends the load with the read error itself; nothing partial comes back.
  const auto cp1251 = dir.write("cp1251.txt", "9001234567\n9161234567\n\xD2\xE5\xEB: 9261234567\n");
  auto bad = load_phone_list_txt(cp1251, false);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "строка 3: текст не в кодировке UTF-8");
  EXPECT_EQ(bad.error().chain().size(), 1u);
}

TEST(ExclusionsFile, SameRulesAsPhoneList) {
  test::TempDir dir;
  const auto p = dir.write("отказ.txt", "+7 900 123-45-67\r\n89001234567\r\nнет\r\n8 916 000 11 22\r\n");
  auto got = load_exclusions_file(p, false);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->lines_without_anyone, 1u);  // нет
  expect_people(*got, {"9001234567", "9160001122"});
  EXPECT_FALSE(got->table);
  auto full = load_exclusions_file(p, true);
  expect_people(*full, {"79001234567", "89001234567", "89160001122"});
}

// A file that cannot be opened, or is no text, or holds a number a spreadsheet cut to an
// exponent: the load fails saying so, and which file, line or kind.
TEST(ExclusionsFile, WhatCannotBeReadSaysWhyAndWhatToDo) {
  test::TempDir dir;
  const auto missing = dir / "нет такого.txt";
  const auto folder = dir / "отказы.txt";
  std::filesystem::create_directory(folder);
  // The program's own report workbook with its name changed to .txt, and other files that are
  // no text.
  const auto renamed = dir / "книга.txt";
  ASSERT_TRUE(write_report_xlsx(renamed, {{"89001112233", "", "17:05:20", true}}, SystemTime{}).ok());
  const struct {
    const char* what;
    std::filesystem::path path;
    std::string told;
  } cases[] = {
      {"a file moved away", missing,
       "Файл исключений " + path_to_utf8(missing) +
           " не открывается: такого файла нет — его переместили, переименовали или удалили; выберите файл исключений "
           "заново"},
      {"a folder", folder,
       "Файл исключений " + path_to_utf8(folder) +
           " не открывается: это папка, а не файл; выберите в ней файл исключений"},
      {"a workbook renamed .txt", renamed,
       "Файл исключений книга.txt — книга Excel (.xlsx), а не текст: откройте его в программе, где он сделан, "
       "сохраните как «Текст (с разделителями табуляции)» или «CSV» и выберите сохранённый файл"},
      {"an Excel 97 workbook", dir.write("старая.txt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)),
       "Файл исключений старая.txt — книга Excel 97–2003 (.xls) или другой документ Microsoft Office, а не текст: "
       "откройте его в программе, где он сделан, сохраните как «Текст (с разделителями табуляции)» или «CSV» и "
       "выберите сохранённый файл"},
      {"a PDF", dir.write("отказы.pdf.txt", "%PDF-1.7\n9001112233\n"),
       "Файл исключений отказы.pdf.txt — документ PDF, а не текст: выберите текстовый файл со списком номеров (.txt "
       "или .csv)"},
      {"bytes with zeros", dir.write("данные.txt", std::string("9001112233\0\x01\x02", 13)),
       "Файл исключений данные.txt — файл с двоичными данными, а не текст: выберите текстовый файл со списком номеров "
       "(.txt или .csv)"},
      {"a number in E-notation in a list", dir.write("список.txt", "89001112233\r\n7,9E+10\r\n"),
       "В файле исключений список.txt в строке 2 номер записан как 7,9E+10: так Excel сокращает длинные числа, и "
       "цифры номера потеряны. Отформатируйте этот столбец как текстовый или как числовой без экспоненты — или "
       "удалите этот столбец, если номеров в нём нет, — сохраните файл ещё раз и выберите его снова"},
      // The row as a spreadsheet numbers it: a cell of two lines is one row.
      {"a number in E-notation in a table, below a quoted cell of two lines",
       dir.write("таблица.csv", "Имя;Телефон\r\nИван;\"89001112233\r\n89004445566\"\r\nПётр;7.90011E+10\r\n"),
       "В файле исключений таблица.csv в строке 3, в столбце «Телефон», номер записан как 7.90011E+10: так Excel "
       "сокращает длинные числа, и цифры номера потеряны. Отформатируйте этот столбец как текстовый или как "
       "числовой без экспоненты — или удалите этот столбец, если номеров в нём нет, — сохраните файл ещё раз и "
       "выберите его снова"},
      // Every column is read: a tax number cut to an exponent is told as well, by its column.
      {"a tax number in E-notation", dir.write("фирмы.csv", "Название;ИНН;Телефон\nООО Ромашка;7,7E+11;89001112233\n"),
       "В файле исключений фирмы.csv в строке 2, в столбце «ИНН», номер записан как 7,7E+11: так Excel сокращает "
       "длинные числа, и цифры номера потеряны. Отформатируйте этот столбец как текстовый или как числовой без "
       "экспоненты — или удалите этот столбец, если номеров в нём нет, — сохраните файл ещё раз и выберите его "
       "снова"},
      {"a number in E-notation in a table without a header",
       dir.write("без заголовка.csv", "Иван;89001112233\nПётр;7,9E+10\n"),
       "В файле исключений без заголовка.csv в строке 2, в столбце 2, номер записан как 7,9E+10: так Excel "
       "сокращает длинные числа, и цифры номера потеряны. Отформатируйте этот столбец как текстовый или как "
       "числовой без экспоненты — или удалите этот столбец, если номеров в нём нет, — сохраните файл ещё раз и "
       "выберите его снова"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = load_exclusions_file(c.path, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), c.told);
  }
  // A sum of fewer digits than a phone's is no lost number.
  auto sums = load_exclusions_file(dir.write("суммы.csv", "Телефон;Сумма\n89001112233;1,5E+6\n"), false);
  ASSERT_TRUE(sums.ok()) << sums.error().full();
  expect_people(*sums, {"9001112233"});
}

TEST(PhoneListTxt, EveryLineEndEndsALine) {
  // "Text (Macintosh)" ends lines with CR alone; CR, LF and CR LF may even meet in one file.
  test::TempDir dir;
  for (const auto& [name, text] : {std::pair{"cr.txt", "9001112233\r+7 916 000-11-22\r8 (926) 111-22-33\r"},
                                   std::pair{"mixed.txt", "9001112233\r\n+7 916 000-11-22\n8 (926) 111-22-33\r"}}) {
    SCOPED_TRACE(name);
    const auto p = dir.write(name, text);
    const Numbers expected{"9001112233", "9160001122", "9261112233"};
    EXPECT_EQ(*load_phone_list_txt(p, false), expected);
    expect_people(*load_exclusions_file(p, false), People(expected.begin(), expected.end()));
  }
  // A blank line between two CRs is a line of its own, and line numbers count it.
  const auto bad = dir.write("bad.txt", "9001112233\r\r\xD2\xE5\xEB\r");
  auto r = load_phone_list_txt(bad, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "строка 3: текст не в кодировке UTF-8");
}

TEST(ExclusionsFile, TheProgramsOwnRejectListsOfEveryKind) {
  test::TempDir dir;
  // The end-of-run reject list of a broadcast: one recipient a line, as it was written.
  const std::vector<DeliveryRecord> records = {{"+7 900 000-00-02", "Нет в WhatsApp", "17:05:20", false},
                                               {"79000000001", "", "17:05:21", true},
                                               {"8 (900) 000-00-03", "Исключён (файл отказных)", "", false}};
  const auto list = dir / "Отказы_Рассылка.txt";
  ASSERT_TRUE(write_reject_list(list, records).ok());
  expect_people(*load_exclusions_file(list, false), {"9000000002", "9000000003"}, {"9000000001"});
  // The per-send file of a broadcast (time, then the recipient).
  const auto per_send =
      dir.write("Отказы_16_12_2026_17_05_.txt", "17:05:20 , 9001112233\n17:05:31 , +7 900 111-22-44\n");
  expect_people(*load_exclusions_file(per_send, false), {"9001112233", "9001112244"});
  expect_people(*load_exclusions_file(per_send, true), {"9001112233", "79001112244"});
  // An Avito run's lists hold listing links, an e-mail campaign's addresses: the digits of a link
  // are kept out as a typed link would be sent to them, but such a file names no one.
  const std::vector<AvitoRecord> avito = {{"https://www.avito.ru/moskva/telefony/iphone_3745671234",
                                           "https://www.avito.ru/user/ab12/profile", "Не удалось открыть чат",
                                           "17:05:20", false}};
  const auto avito_list = dir / "Отказы_avito.txt";
  ASSERT_TRUE(write_avito_reject_list(avito_list, avito).ok());
  EXPECT_FALSE(load_exclusions_file(avito_list, false)->names_anyone());
  const auto avito_per_send = dir.write(
      "Отказы_avito_1.txt", "17:05:20 , https://www.avito.ru/moskva/telefony/iphone_3745671234 , Не удалось\n");
  EXPECT_FALSE(load_exclusions_file(avito_per_send, false)->names_anyone());
  const auto mail =
      dir.write("Email_Отказы_1.txt", "ivan@example.ru , 550 5.1.1 <ivan@example.ru>: Recipient address rejected\n");
  EXPECT_FALSE(load_exclusions_file(mail, false)->names_anyone());
}

TEST(ExclusionsFile, EveryNumberOfALine) {
  // A sheet Excel saved as tab-delimited text: a name and two phone columns.
  test::TempDir dir;
  const std::string sheet =
      "Имя\tТелефон\tТелефон 2\r\n"
      "Иван\t+7 (900) 111-22-33\t8 900 444 55 66\r\n"
      "Пётр\t\t89005556677\r\n"
      "Анна\t9007778899\t\r\n";
  const auto p = dir.write("отказы.txt", sheet);
  auto got = load_exclusions_file(p, false);
  ASSERT_TRUE(got.ok()) << got.error().full();
  expect_people(*got, {"9001112233", "9004445566", "9005556677", "9007778899"});
  EXPECT_EQ(got->lines_without_anyone, 0u);  // the header row is no line of a refuser
  EXPECT_EQ(where(*got, "9001112233"), "Телефон");
  EXPECT_EQ(where(*got, "9005556677"), "Телефон 2");
  // Excel's "Unicode text": UTF-16 with its byte-order mark.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Ivan\t+7 (900) 111-22-33\t8 900 444 55 66\r\n")) utf16 += {c, '\0'};
  auto wide = load_exclusions_file(dir.write("unicode.txt", utf16), false);
  ASSERT_TRUE(wide.ok()) << wide.error().full();
  expect_people(*wide, {"9001112233", "9004445566"});
  // Two files joined: the second one's byte-order mark stands mid-file.
  auto joined = load_exclusions_file(dir.write("joined.txt", "9001112233\r\n\xEF\xBB\xBF+7 900 444-55-66\r\n"), false);
  ASSERT_TRUE(joined.ok());
  expect_people(*joined, {"9001112233", "9004445566"});
  EXPECT_EQ(joined->lines_without_anyone, 0u);
  // Excel's tab-delimited text on a Russian system: windows-1251.
  const auto ansi = dir.write("ansi.txt",
                              "\xC8\xEC\xFF\t\xD2\xE5\xEB\xE5\xF4\xEE\xED\t\xD2\xE5\xEB\xE5\xF4\xEE\xED 2\r\n"
                              "\xCF\xB8\xF2\xF0\t+7 (900) 555-66-77\t8 900 444 55 66\r\n");
  auto cp1251 = load_exclusions_file(ansi, false);
  ASSERT_TRUE(cp1251.ok()) << cp1251.error().full();
  expect_people(*cp1251, {"9005556677", "9004445566"});
  EXPECT_EQ(cp1251->lines_without_anyone, 0u);
  EXPECT_EQ(where(*cp1251, "9005556677"), "Телефон");
  EXPECT_EQ(where(*cp1251, "9004445566"), "Телефон 2");
}

TEST(ExclusionsFile, UserNamesForTelegramRuns) {
  test::TempDir dir;
  const auto p = dir.write("отказы.txt",
                           "+7 900 111-22-33\n"
                           "@Ivan_Petrov\n"
                           "https://t.me/Durov_Fan\n"
                           "17:05:20 , maria_k2\n"
                           "Олег\t@oleg_s\t8 900 444 55 66\n"
                           "\xEF\xBB\xBF@anna_b.\n"
                           "Иван Петров, ivan_777\n"
                           "ivan_79001112244\n"
                           "550 5.1.1 User unknown\n"
                           "нет\n"
                           "\n");
  auto names = load_exclusions_file(p, false, true);
  ASSERT_TRUE(names.ok()) << names.error().full();
  // A word beside others may be a name too ("ivan_777" after a person's name, or "User" in the
  // server's answer, whose line names no one for that). A name alone on its line gives the
  // number the phone-list reader takes from it as well.
  expect_people(*names, {"9001112233", "@ivan_petrov", "@durov_fan", "@maria_k2", "@oleg_s", "9004445566", "@anna_b",
                         "@ivan_79001112244", "9001112244", "@ivan_777"});
  EXPECT_EQ(names->lines_without_anyone, 2u);  // the server's answer and "нет"
  // Without user names only the numbers count.
  auto numbers = load_exclusions_file(p, false);
  ASSERT_TRUE(numbers.ok());
  expect_people(*numbers, {"9001112233", "9004445566", "9001112244"}, {"@ivan_petrov", "@oleg_s"});
  EXPECT_EQ(numbers->lines_without_anyone, 7u);
}

// A file of one huge line (a sheet saved without line ends): read in one pass, whatever it holds.
TEST(ExclusionsFile, AHugeLineIsReadInOnePass) {
  test::TempDir dir;
  std::string line;
  for (int i = 0; i < 200000; ++i) line += "ab 1 2, x@y ";
  line += "@Ivan_Petrov 8 900 111 22 33";
  auto got = load_exclusions_file(dir.write("одна строка.txt", line), false, true);
  ASSERT_TRUE(got.ok()) << got.error().full();
  expect_people(*got, {"@ivan_petrov", "9001112233"});
  EXPECT_EQ(got->lines_without_anyone, 0u);
}

// Where a case's person was read: its column's header, "столбец N" or "строка N".
struct Place {
  const char* person;
  const char* where;
};
using Places = std::vector<Place>;

// Files of refusals as people keep them: logs with dates and times, links, sheets saved as text.
// Everyone the list could take from any cell or line is kept out, and the columns say from where.
TEST(ExclusionsFile, ReadAsPeopleKeepThem) {
  const struct {
    const char* what;
    std::string text;
    bool user_names;
    People people;
    People spared;
    size_t lines_without_anyone;
    Places places;
  } cases[] = {
      {"a log: a date and a time before each number",
       "12.05.2024 10:30 89001112233\n"
       "2024-05-12 89001112244\n"
       "2024-05-12 8 900 111-22-55\n"
       "13.05.2024 10:31:05 8 (900) 111-22-66\n"
       "2024-05-13T09:15:00 +7 900 111-22-77\n"
       "1) 8 900 111-22-88, 14/05/2024\n",
       false,
       {"9001112233", "9001112244", "9001112255", "9001112266", "9001112277", "9001112288"},
       {"1205202410"},
       0,
       {}},
      {"t.me links to a user and to a number",
       "https://t.me/Ivan_Petrov\nhttps://t.me/+79001112233\nt.me/+7 900\n",
       true,
       {"@ivan_petrov", "9001112233"},
       {},
       1,
       {}},
      {"a t.me link to a number is that number in a WhatsApp run too",
       "https://t.me/Ivan_Petrov\nhttps://t.me/+79001112233\n",
       false,
       {"9001112233"},
       {"@ivan_petrov"},
       1,
       {}},
      {"a refusers' table with a Telegram column, saved by Excel (windows-1251): a name alone in its cell is one",
       "\xC8\xEC\xFF\t\xD2\xE5\xEB\xE5\xF4\xEE\xED\tTelegram\r\n"
       "Maria\t+7 900 111-22-33\t\r\n"
       "\xCE\xEB\xE5\xE3\t\t@Oleg_S\r\n"
       "Ivan\t8 900 444 55 66\tivan_petrov\r\n"
       "\xC0\xED\xED\xE0\t\thttps://t.me/+79005556677\r\n"
       "Petr\t\t\r\n"
       "\xD1\xE5\xF0\xE3\xE5\xE9\t\t\r\n",
       true,
       {"9001112233", "@oleg_s", "9004445566", "@ivan_petrov", "9005556677", "@maria", "@ivan", "@petr", "@telegram"},
       {},
       1,
       {{"9001112233", "Телефон"}, {"@ivan_petrov", "Telegram"}, {"@maria", "Имя"}, {"@telegram", "строка 1"}}},
      {"a table of firms: every column is read, the tax number's and the sum's too",
       "Название;ИНН;Телефон;Сумма;Дата\n"
       "\"ООО \"\"Ромашка\"\"\";7701234567;+7 900 111-22-33;1 500 000;12.05.2024\n"
       "ИП Петров;770123456789;8 (900) 111-22-44, 8 900 111 22 55;9001112266;\n",
       false,
       {"9001112233", "9001112244", "9001112255", "7701234567", "9001112266"},
       {"1205202400"},
       0,
       {{"9001112233", "Телефон"}, {"9001112255", "Телефон"}, {"7701234567", "ИНН"}, {"9001112266", "Сумма"}}},
      {"a comma-separated table with quoted fields",
       "Name,Phone,User name\n\"Petrov, Ivan\",89001112233,\"petrov_i\"\nAnna,,\n,,8 (800) 555-35-35 (горячая линия)\n",
       true,
       {"9001112233", "@petrov_i", "@anna", "@petrov", "@ivan", "8005553535"},
       {},
       0,
       {{"9001112233", "Phone"}, {"@petrov_i", "User name"}, {"@anna", "Name"}, {"8005553535", "User name"}}},
      {"a table without a header: its columns by number",
       "Maria\t89001112233\n\xD0\x9E\xD0\xBB\xD0\xB5\xD0\xB3\t@oleg_s\nПетров Maria\n",
       true,
       {"9001112233", "@oleg_s", "@maria"},
       {},
       1,
       {{"9001112233", "столбец 2"}, {"@maria", "столбец 1"}}},
      {"words that may be user names, alone or among others",
       "maria\n@Ivan\n17:05:20 , Durov_Fan\nне писать Petrov\nПокупатель: Anna Smith\nTelegram\n",
       true,
       {"@maria", "@ivan", "@durov_fan", "@telegram", "@petrov", "@anna", "@smith"},
       {},
       2,
       {}},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = load_exclusions_file(dir.write("отказы.txt", c.text), false, c.user_names);
    ASSERT_TRUE(got.ok()) << got.error().full();
    expect_people(*got, c.people, c.spared);
    EXPECT_EQ(got->lines_without_anyone, c.lines_without_anyone);
    for (const Place& p : c.places) EXPECT_EQ(where(*got, p.person), p.where) << p.person;
  }
}

// Tables as spreadsheets save them: records whole, a header below title rows or label rows, over
// two rows, or again over a second table; every cell of every row read.
TEST(ExclusionsFile, ReadAsSpreadsheetsSaveThem) {
  const struct {
    const char* what;
    std::string text;
    People people;
    size_t lines_without_anyone;
    Places places;
  } cases[] = {
      {"a quoted cell of two numbers on two lines (Alt+Enter in Excel)",
       "Имя;Телефон\r\nИван;\"89001112233\r\n89004445566\"\r\nПётр;89007778899\r\n",
       {"9001112233", "9004445566", "9007778899"},
       0,
       {{"9004445566", "Телефон"}, {"9007778899", "Телефон"}}},
      {"a title sentence above a list",
       "Клиенты, которые просили не писать (телефоны):\r\n89001112233\r\n8 900 444-55-66\r\n+7 900 777 88 99\r\n"
       "9005556677\r\n",
       {"9001112233", "9004445566", "9007778899", "9005556677"},
       1,
       {}},
      {"title rows above the header: the tax number in a name and the manager's number are read by their columns",
       "Отказы на 12.05.2024;;\r\n;;\r\nКлиент;Телефон;Менеджер\r\n"
       "ООО Ромашка (ИНН 7701234567);89001112233;Петров 8 900 999-00-11\r\n"
       "ИП Сидоров;+7 900 444-55-66;Петров 89009990011\r\n",
       {"9001112233", "9004445566", "7701234567", "9009990011"},
       0,
       {{"9001112233", "Телефон"}, {"7701234567", "Клиент"}, {"9009990011", "Менеджер"}}},
      {"label rows above the header name nothing below it",
       "Дата;12.05.2024\r\nОтветственный;Ольга\r\nОтбор:\tМенеджер Ольга\r\nИмя;Телефон\r\nИван;89001112233\r\n",
       {"9001112233"},
       2,
       {{"9001112233", "Телефон"}}},
      {"every number column, an order's too",
       "ФИО;Телефон;Доп. номер;Номер клиента;Номер заказа\r\nИван;89001112233;8 900 444-55-66;;9001234567\r\n"
       "Пётр;;;+7 900 777-88-99;\r\n",
       {"9001112233", "9004445566", "9007778899", "9001234567"},
       0,
       {{"9004445566", "Доп. номер"}, {"9007778899", "Номер клиента"}, {"9001234567", "Номер заказа"}}},
      {"a colleague's phone beside the customer's",
       "Телефон клиента\tТелефон менеджера\tОтветственный\r\n89001112233\t89009990011\tПетров 89009990022\r\n",
       {"9001112233", "9009990011", "9009990022"},
       0,
       {{"9001112233", "Телефон клиента"}, {"9009990011", "Телефон менеджера"}, {"9009990022", "Ответственный"}}},
      {"a header of two rows under merged cells",
       "Клиент;Контакты;;Менеджер;\r\n;Телефон;Доп. номер;ФИО;Телефон\r\n"
       "Иван;89001112233;89004445566;Петров;89009990011\r\n",
       {"9001112233", "9004445566", "9009990011"},
       0,
       {{"9001112233", "Контакты Телефон"}, {"9004445566", "Контакты Доп. номер"}, {"9009990011", "Менеджер Телефон"}}},
      {"a second table under a header of its own",
       "Телефон;ИНН\r\n89001112233;7701234567\r\n\r\nИНН;Телефон\r\n7709876543;89004445566\r\n",
       {"9001112233", "7701234567", "7709876543", "9004445566"},
       0,
       {{"9001112233", "Телефон"}, {"7701234567", "ИНН"}, {"7709876543", "ИНН"}, {"9004445566", "Телефон"}}},
      {"a first row without a number below the header is data, whatever its words",
       "Клиент;Телефон\r\nИван;Оператор не дозвонился\r\nПётр;89001112233\r\n",
       {"9001112233"},
       1,
       {{"9001112233", "Телефон"}}},
      {"a title naming a firm by its tax number",
       "Отказы ООО Ромашка, ИНН 7701234567;;\r\nКлиент;Телефон;Менеджер\r\nИван;89001112233;89009990011\r\n",
       {"9001112233", "9009990011", "7701234567"},
       0,
       {{"9001112233", "Телефон"}, {"7701234567", "строка 1"}}},
      {"a column nobody foresaw, and a cell beyond the header's, told by its row",
       "Клиент,Связь\r\nИван,89001112233,+7 900 444-55-66\r\n",
       {"9001112233", "9004445566"},
       0,
       {{"9001112233", "Связь"}, {"9004445566", "строка 2"}}},
      {"the program's report saved as CSV: the time column is no number",
       "Номер;Отправлено;Время;Комментарий\r\n+7 900 111-22-33;нет;17:05:20;Нет в WhatsApp\r\n"
       "89004445566;да;17:05:21;\r\n8 (900) 777-88-99;нет;17:05:22;Исключён (файл отказных)\r\n",
       {"9001112233", "9004445566", "9007778899"},
       0,
       {{"9001112233", "Номер"}}},
      {"an extension after the number",
       "Телефон;Имя\r\n+7 900 111-22-33 доб. 12;Иван\r\n8 900 444-55-66, доб. 305;Пётр\r\n",
       {"9001112233", "9004445566"},
       0,
       {{"9004445566", "Телефон"}}},
      {"numbers side by side, beside a short number or a day without a year, in lines",
       "8 900 111-22-91 8 900 111-22-92\r\n8 900 111-22-33 (12.05)\r\n12/05 89001112244\r\n8 900 111-22-55 2 раза\r\n",
       {"9001112291", "9001112292", "9001112233", "9001112244", "9001112255"},
       0,
       {}},
      {"the same in a table",
       "Клиент;Телефоны;Когда\r\nИван;8 900 111-22-91 8 900 111-22-92;12.05\r\nПётр;12/05 89001112244;\r\n",
       {"9001112291", "9001112292", "9001112244"},
       0,
       {{"9001112292", "Телефоны"}}},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = load_exclusions_file(dir.write("отказы.txt", c.text), false);
    ASSERT_TRUE(got.ok()) << got.error().full();
    expect_people(*got, c.people);
    EXPECT_EQ(got->lines_without_anyone, c.lines_without_anyone);
    for (const Place& p : c.places) EXPECT_EQ(where(*got, p.person), p.where) << p.person;
  }
  // Every digit in full-number mode; user names of a quoted cell of two lines in a Telegram run.
  auto full = load_exclusions_file(
      dir.write("полные.txt",
                "Телефон;Доп. номер;Telegram\r\n89001112233;+44 20 7946 0958;\"@ivan\r\nhttps://t.me/Anna_S\"\r\n"),
      true, true);
  ASSERT_TRUE(full.ok()) << full.error().full();
  expect_people(*full, {"89001112233", "442079460958", "@ivan", "@anna_s"});
  EXPECT_EQ(where(*full, "442079460958"), "Доп. номер");
  EXPECT_EQ(where(*full, "@anna_s"), "Telegram");
  // The report saved by Excel as "Unicode text" (UTF-16, tabs).
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Number\tSent\tTime\r\n+7 900 111-22-33\tno\t17:05:20\r\n")) utf16 += {c, '\0'};
  auto wide = load_exclusions_file(dir.write("unicode.txt", utf16), false);
  ASSERT_TRUE(wide.ok()) << wide.error().full();
  expect_people(*wide, {"9001112233"});
  EXPECT_EQ(where(*wide, "9001112233"), "Number");
}

// The same file imported as a list and chosen as the exclusion file: every number the list
// takes from a line is excluded.
TEST(ExclusionsFile, EveryNumberThePhoneListTakesIsExcluded) {
  const char* lines[] = {
      "ivan_79001112233",
      "tel89001112244",
      "\xEF\xBB\xBF"
      "8 900 111 22 55",
      "abc\xEF\xBB\xBF"
      "9001112266",
      "9001112277\xE2\x80\x8B"
      "9001112288",
      "@petrov 8 900 111 22 99",
      "12.05.2024 10:30 89001112200",
      "Иван\t+7 (900) 111-23-00\t8 900 111 23 11",
      "17:05:20 , +44 20 7946 0958",
  };
  test::TempDir dir;
  for (const bool full : {false, true}) {
    for (const bool user_names : {false, true}) {
      for (const char* line : lines) {
        SCOPED_TRACE(std::string(line) + (full ? " (full)" : "") + (user_names ? " (names)" : ""));
        const auto p = dir.write("строка.txt", std::string(line) + "\n");
        auto listed = load_phone_list_txt(p, full);
        auto excluded = load_exclusions_file(p, full, user_names);
        ASSERT_TRUE(listed.ok() && excluded.ok());
        for (const std::string& number : *listed) EXPECT_TRUE(excluded->people.contains(number)) << number;
      }
    }
  }
}

// What the program writes of those a cut-off run wrote to comes back whole as exclusions.
TEST(ExclusionsFile, TheProgramsWrittenToFileIsReadBackWhole) {
  const std::vector<std::string> written = {
      "+7 (900) 111-22-33",  "8 900 111 22 44",   "@Ivan_Petrov", "ivan",
      "https://t.me/Anna_S", "t.me/+79001112255", "Durov_Fan",    "+44 20 7946 0958"};
  test::TempDir dir;
  const auto p = dir / "Уже_писали_16_12_2026_17_05_.txt";
  ASSERT_TRUE(write_recipient_lines(p, written).ok());
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    auto got = load_exclusions_file(p, full, true);
    ASSERT_TRUE(got.ok()) << got.error().full();
    for (const std::string& entry : written) {
      if (!full && entry.starts_with("+44")) continue;  // no local number
      EXPECT_TRUE(got->people.contains(recipient_identity(entry, full, true))) << entry;
    }
    EXPECT_EQ(got->lines_without_anyone, 0u);
  }
}

std::filesystem::path xlsx_fixture(const std::string& name) {
  return std::filesystem::path(::ostrel::test::build_paths::test_data_dir()) / "xlsx" / name;
}

TEST(PhonesFromXlsx, WorkbooksFromOtherWriters) {
  // Column A holds a header, numbers stored as numbers and as text, and words.
  for (const char* file :
       {"exceljs_book.xlsx", "exceljs_stream.xlsx", "sheetjs_sst.xlsx", "sheetjs_plain.xlsx", "libreoffice.xlsx"}) {
    SCOPED_TRACE(file);
    auto normal = load_phones_from_xlsx(xlsx_fixture(file), false);
    ASSERT_TRUE(normal.ok()) << normal.error().full();
    EXPECT_EQ(*normal, (Numbers{"9001112233", "9001234567", "9007654321"}));
    auto full = load_phones_from_xlsx(xlsx_fixture(file), true);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*full, (Numbers{"79001234567", "79007654321", "89001112233", "9001234567"}));
  }
}

TEST(PhonesFromXlsx, FirstColumnOfTheUsedRange) {
  test::TempDir dir;
  const std::string rows =
      "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>Телефон</t></is></c></row>"
      "<row r=\"3\"><c r=\"B3\"><v>79261234567</v></c><c r=\"C3\"><v>9001234567</v></c></row>"
      "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t> 8 (916) 000-11-22 </t></is></c></row>"
      "<row r=\"5\"><c r=\"B5\"><v>79261234567</v></c></row>";
  // Column A completely empty: the numbers of column B are read.
  const auto only_b = dir.write("b.xlsx", test::make_zip(test::minimal_workbook(rows)));
  EXPECT_EQ(*load_phones_from_xlsx(only_b, false), (Numbers{"9160001122", "9261234567"}));
  // Anything in column A: only column A is read.
  const auto with_a = dir.write(
      "a.xlsx", test::make_zip(test::minimal_workbook(rows + "<row r=\"9\"><c r=\"A9\"><v>9031112233</v></c></row>")));
  EXPECT_EQ(*load_phones_from_xlsx(with_a, false), (Numbers{"9031112233"}));
  // An empty sheet gives an empty list.
  EXPECT_TRUE(load_phones_from_xlsx(dir.write("e.xlsx", test::make_zip(test::minimal_workbook(""))), false)->empty());
}

TEST(PhonesFromXlsx, Errors) {
  test::TempDir dir;
  const auto no_sheets = test::workbook_without_sheets();
  const struct {
    const char* name;
    std::string bytes;
    std::string display;  // empty: "xlsx " and the path
  } cases[] = {
      {"text.xlsx", "79001234567\n", ""},
      {"no_sheets.xlsx", test::make_zip(no_sheets), "лист не найден"},
      {"bad_sheet.xlsx", test::make_zip(test::minimal_workbook("<row><c><v>1</v></row>")), "диапазон"},
      {"too_many_rows.xlsx", test::make_zip(test::minimal_workbook("<row r=\"1048577\"><c><v>1</v></c></row>")),
       "диапазон: на листе больше 1 048 576 строк, а столько не помещается на лист Excel — разделите список на "
       "несколько файлов"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = dir.write(c.name, c.bytes);
    auto r = load_phones_from_xlsx(p, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), c.display.empty() ? "xlsx " + path_to_utf8(p) : c.display);
    EXPECT_GE(r.error().chain().size(), c.display == "лист не найден" ? 1u : 2u);
  }
  const auto missing = dir / "нет.xlsx";
  auto r = load_phones_from_xlsx(missing, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "xlsx " + path_to_utf8(missing));
}

}  // namespace
}  // namespace ostrel::core
