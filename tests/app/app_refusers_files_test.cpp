// A refuser is whoever the send list would take from his file: files that shops keep (CRM
// exports, 1C-like exports with a title block, Google Sheets, Telegram tables, the program's
// own report saved as text, logs), each chosen as the exclusion file of a whole broadcast over
// the product's loop, with the list imported and typed as the user does it. The refusers get
// no message, everyone else one, and the journal says from which columns the refusers came.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "core/recipient_identity.h"
#include "core/utf8.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using gui::app::Messenger;

// UTF-16 with its byte-order mark, as Excel saves "Unicode text".
std::string utf16(std::string_view text) {
  // Each code point becomes two bytes, low byte first. For example, "А" (U+0410) becomes 0x10 then
  // 0x04. This is the form the byte-order mark at the start declares.
  std::string out = "\xFF\xFE";
  for (const char32_t cp : core::decode_utf8(text)) out += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
  return out;
}

// The last four fields have defaults, so most cases give neither an import nor a file name.
struct Case {
  const char* what;
  Messenger messenger;
  std::string refusers;       // the exclusion file's bytes
  Lines typed;                // the list as typed
  Lines refused;              // the identities the run must not write to
  std::string told;           // the journal's exclusion line
  std::string imported = {};  // a .txt phone list imported first
  size_t imported_count = 0;  // the numbers the import says it took
  // The journal line names this file, so a case that saves under another name must set it and
  // spell it the same in the expected line.
  const char* file = "отказы.txt";
};

// The case as the user does it: the list imported and typed, the file chosen, the broadcast run
// to its end over the product's loop. Checks who got how many messages and what the journal said.
void run_case(const Case& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  AppFakes fakes(dir / "data");
  auto engines = std::make_shared<LoopEngines>();
  auto app = app_over(fakes, engines);
  app->config.notify_on_finish = false;
  app->config.ban_warning_dismissed = true;
  app->messenger = c.messenger;
  // Every identity below is computed with this flag, so entries sent and entries listed are
  // compared by the same rule.
  const bool names = c.messenger == Messenger::Telegram;
  if (!c.imported.empty()) {
    // The fake dialog answers the import with the written file. The journal must then report
    // exactly the count the case expects.
    fakes.dialogs->answers = {{dir.write("клиенты.txt", c.imported)}};
    app->import_phones(gui::app::PhoneListFile::Text);
    ASSERT_FALSE(app->last_error) << *app->last_error;
    EXPECT_NE(std::find(app->journal.begin(), app->journal.end(),
                        "Импорт TXT: " + std::to_string(c.imported_count) + " номеров"),
              app->journal.end());
  }
  // Typed entries go in after the import. The list is copied afterwards, so it holds both the
  // imported and the typed entries.
  for (const std::string& typed : c.typed) app->add_phone(typed);
  const Lines list = app->phones;
  app->message = "Здравствуйте!";
  app->exclusions_enabled = true;
  // The exclusion file is written with the case's exact bytes, and its path is handed over as
  // UTF-8.
  app->exclusions_path = core::path_to_utf8(dir.write(c.file, c.refusers));
  // The start request must not set an error. Running the fake threads and then pumping the UI lets
  // the app see the finished broadcast, which the running check confirms.
  app->request_start_broadcast(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  fakes.threads->run();
  app->pump(fakes.ui);
  ASSERT_FALSE(app->running);

  // The loop writes to an entry's identity: count the messages each person got.
  std::map<std::string, int> got;
  // Each written entry is reduced to its person's identity, so two spellings of one person add up
  // to one count.
  for (const std::string& entry : engines->dialogues.calls) ++got[core::recipient_identity(entry, false, names)];
  for (const std::string& entry : list) {
    const std::string person = core::recipient_identity(entry, false, names);
    const bool refuser = std::find(c.refused.begin(), c.refused.end(), person) != c.refused.end();
    // A refuser must get no message and every other person exactly one, which also catches a
    // person written to twice.
    EXPECT_EQ(got[person], refuser ? 0 : 1) << entry << (refuser ? " is a refuser" : " is a customer");
  }
  // Every refused identity must be on the list. Otherwise a zero count for it would prove nothing
  // about the exclusion.
  for (const std::string& refuser : c.refused)
    EXPECT_NE(std::find_if(list.begin(), list.end(),
                           [&](const std::string& e) { return core::recipient_identity(e, false, names) == refuser; }),
              list.end())
        << refuser << " is not on the list: the case tests nothing";
  // The expected exclusion line must match a journal entry exactly. The whole journal is printed
  // on a failure.
  EXPECT_NE(std::find(app->journal.begin(), app->journal.end(), c.told), app->journal.end())
      << c.told << "\n"
      << ::testing::PrintToString(app->journal);
}

TEST(RefusersFiles, ChatLinksInAWhatsAppRefusersFile) {
  // Both refusers are given only as chat links, one with a query string. Of the three imported
  // numbers, only the third is a customer, together with the typed link.
  run_case({"a CRM export whose refusers are WhatsApp chat links",
            Messenger::WhatsApp,
            "Клиент;WhatsApp;Статус\r\nИван;https://wa.me/79001112233;отказ\r\n"
            "Пётр;https://api.whatsapp.com/send?phone=79004445566&text=Здравствуйте;отказ\r\n",
            {"https://wa.me/79005550001"},
            {"9001112233", "9004445566"},
            "Исключено 2 номера по файлу отказы.txt, по столбцу «WhatsApp»",
            "8 900 111-22-33\r\n8 900 444-55-66\r\n8 900 777-88-99\r\n",
            3});
}

TEST(RefusersFiles, TheProgramsOwnTelegramReportSavedAsText) {
  const std::string report =
      "Номер;Отправлено;Время;Комментарий\r\nanna_smirnova;да;17:05:20;\r\n"
      "@Oleg_S;да;17:05:31;\r\n+7 900 111-22-33;нет;17:05:40;Нет в Telegram\r\n";
  const Lines typed = {"@anna_smirnova", "oleg_s", "+7 900 111-22-33", "@ivan_k"};
  // The report is saved with three leading bytes before its text. Names without "@", in another
  // case, still match the typed usernames, so "@ivan_k" is the only person reached.
  run_case({"saved as «CSV UTF-8»",
            Messenger::Telegram,
            "\xEF\xBB\xBF" + report,
            typed,
            {"@anna_smirnova", "@oleg_s", "9001112233"},
            "Исключено 3 номера по файлу отказы.csv, по столбцу «Номер»",
            {},
            0,
            "отказы.csv"});
  // The same report as tab-separated UTF-16 must give the same refusers and the same column.
  run_case({"saved as «Текст Юникод»",
            Messenger::Telegram,
            utf16("Номер\tОтправлено\r\nanna_smirnova\tда\r\n@Oleg_S\tда\r\n+7 900 111-22-33\tнет\r\n"),
            typed,
            {"@anna_smirnova", "@oleg_s", "9001112233"},
            "Исключено 3 номера по файлу отказы.txt, по столбцу «Номер»"});
}

TEST(RefusersFiles, TelegramTablesAndLogsNameUsersWithoutTheirMark) {
  const Lines typed = {"@ivan_petrov", "maria_k", "+7 900 111-22-33", "@oleg_s"};
  // Each refuser appears in only one of the two columns, so the journal names both columns.
  run_case({"a table «Аккаунт;Телефон»",
            Messenger::Telegram,
            "Аккаунт;Телефон\r\nivan_petrov;\r\n;8 900 111-22-33\r\nmaria_k;\r\n",
            typed,
            {"@ivan_petrov", "9001112233", "@maria_k"},
            "Исключено 3 номера по файлу отказы.txt, по столбцам «Аккаунт», «Телефон»"});
  // A log has no header, so the expected journal line names no column.
  run_case({"a log of unsubscriptions",
            Messenger::Telegram,
            "12.05.2024 ivan_petrov — отписался\r\n13.05.2024 maria_k: не писать\r\n",
            typed,
            {"@ivan_petrov", "@maria_k"},
            "Исключено 2 номера по файлу отказы.txt"});
}

TEST(RefusersFiles, LabelRowsAboveATableNameNoColumn) {
  const Lines typed = {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 555-00-01"};
  // The label rows above the header must not be taken as a header, so only "Телефон" is named,
  // together with a count of rows without a number.
  run_case({"a date, a colleague and a filter above the header",
            Messenger::WhatsApp,
            "Дата;12.05.2024\r\nОтветственный;Ольга\r\nОтбор:\tМенеджер Ольга\r\n\r\nИмя;Телефон\r\n"
            "Иван;8 900 111-22-33\r\nПётр;+7 (900) 444-55-66\r\n",
            typed,
            {"9001112233", "9004445566"},
            "Исключено 2 номера по файлу отказы.txt, по столбцу «Телефон»; 2 строки файла без номера"});
  // The phone in the title block, on the third line of the file, is excluded as well, and the
  // journal names that line beside the column.
  run_case({"a 1C export with a title block and the colleague's phone",
            Messenger::WhatsApp,
            "Отчёт: отказы от рассылки\r\nОрганизация;ООО Ромашка\r\nОтветственный;Петрова О. 8 900 999-00-11\r\n"
            "\r\nКонтрагент;Телефон\r\nИван;8 900 111-22-33\r\n",
            {"+7 900 111-22-33", "+7 900 999-00-11", "+7 900 555-00-02"},
            {"9001112233", "9009990011"},
            "Исключено 2 номера по файлу отказы.txt, по столбцу «Телефон» и строке 3; 1 строка файла без номера"});
}

TEST(RefusersFiles, AColumnOfTheCustomerIsReadWhateverItsHeaderSays) {
  // The header words do not say "phone", yet numbers in both columns are read, including one that
  // follows a name in the same cell.
  run_case({"«Заказчик» and «Контакт заказчика»",
            Messenger::WhatsApp,
            "Заказ;Заказчик;Контакт заказчика\r\n4512;Иван 8 900 111-22-33;\r\n4513;Пётр;+7 900 444-55-66\r\n",
            {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 555-00-03"},
            {"9001112233", "9004445566"},
            "Исключено 2 номера по файлу отказы.txt, по столбцам «Заказчик», «Контакт заказчика»"});
  // The number in the account column and the one in the first line's title are excluded too, so
  // three typed numbers are refusers.
  run_case({"a personal account, a long header and a phone in the title",
            Messenger::WhatsApp,
            "Клиенты на 12.05.2024, тел. менеджера 8 900 999-00-11;;\r\n"
            "ФИО клиента полностью, как в договоре;Л/с;Телефон\r\nИван;9001234567;8 900 111-22-33\r\n",
            {"+7 900 111-22-33", "+7 900 123-45-67", "+7 900 999-00-11", "+7 900 555-00-04"},
            {"9001112233", "9001234567", "9009990011"},
            "Исключено 3 номера по файлу отказы.txt, по столбцам «Л/с», «Телефон» и строке 1"});
}

TEST(RefusersFiles, ASecondTableAndACellLeftOpenAreReadWhole) {
  // The second header lists its columns in another order. A quote left open on one line must not
  // swallow the lines after it, so 89007778899 and 89005556677 are both excluded.
  run_case({"a second header further down, and a quote left open",
            Messenger::WhatsApp,
            "Телефон;ИНН\r\n89001112233;7701234567\r\n\r\nИНН;Телефон\r\n7709876543;89004445566\r\n"
            "\"Перезвонить позже;89007778899\r\nПётр;89005556677\r\n",
            {"+7 900 111-22-33", "+7 900 444-55-66", "+7 900 777-88-99", "+7 900 555-66-77", "+7 900 555-00-05"},
            {"9001112233", "9004445566", "9007778899", "9005556677"},
            "Исключено 4 номера по файлу отказы.txt, по столбцам «ИНН», «Телефон»"});
}

TEST(RefusersFiles, ANumberBesideAShortNumberOrAWordIsStillThatNumber) {
  const std::string shapes =
      "8 900 111-22-33 2\r\n8 900 111-22-44 2 раза\r\n8 900 111-22-55 (2)\r\n8 900 111-22-66 12 мая\r\n"
      "8 900 111-22-77 15 000 руб\r\n1 89001112288\r\nкв. 5 8 900 111-22-99\r\n";
  // Each line holds one full number next to a short number or a word. Only the full number counts,
  // so seven refusers are found and the last typed number is reached.
  run_case({"in the refusers' file",
            Messenger::WhatsApp,
            shapes,
            {"+7 900 111-22-33", "+7 900 111-22-44", "+7 900 111-22-55", "+7 900 111-22-66", "+7 900 111-22-77",
             "+7 900 111-22-88", "+7 900 111-22-99", "+7 900 555-00-06"},
            {"9001112233", "9001112244", "9001112255", "9001112266", "9001112277", "9001112288", "9001112299"},
            "Исключено 7 номеров по файлу отказы.txt"});
  // The same shapes in the phone list: every customer is reached.
  std::string list = shapes;
  // Every "111-22-" becomes "222-33-", which keeps the length at seven. For example, "8 900
  // 111-22-33 2" becomes "8 900 222-33-33 2". The search resumes after each match.
  for (size_t at = list.find("111-22-"); at != std::string::npos; at = list.find("111-22-", at + 1))
    list.replace(at, 7, "222-33-");
  // This number has no dashes, so the loop above misses it and it is changed here.
  list.replace(list.find("89001112288"), 11, "89002223388");
  // The exclusion file holds a number not on the list, so none are excluded. The import must take
  // all seven numbers, and each gets one message.
  run_case({"in the phone list",
            Messenger::WhatsApp,
            "89009990011\r\n",
            {},
            {},
            "Исключено 0 номеров по файлу отказы.txt",
            list,
            7});
}

TEST(RefusersFiles, TwoNumbersOnALineOfThePhoneListAreTwoCustomers) {
  // The three lines hold six numbers separated by blanks, a comma or a plus. The single refuser is
  // the second number on the last line.
  run_case({"blanks, a comma and a plus apart",
            Messenger::WhatsApp,
            "8 900 444-55-66\r\n",
            {},
            {"9004445566"},
            "Исключено 1 номер по файлу отказы.txt",
            "89001112233 89001112244\r\n89001112255, 89001112266\r\n+79001112277 +79004445566\r\n",
            6});
}

}  // namespace
}  // namespace ostrel::test
