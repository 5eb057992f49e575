// The window host headless: each window opens by its flag and closes by its cross in the
// same frame, windows stack in the host's order above the main window, the journal keeps
// to its end and colours its lines, the history follows history.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/ui/windows_ui.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::windows {
namespace {

namespace palette = ui::palette;

// Pairs a window's name with the OstrelApp member flag that shows it, so that one loop can drive
// every window.
struct FlagCase {
  const char* window;
  // Pointer to a bool member of OstrelApp, read and written as app.*flag.
  bool app::OstrelApp::*flag;
};

const FlagCase kFlagCases[] = {
    {"journal_win", &app::OstrelApp::show_journal},     {"reports_win", &app::OstrelApp::show_reports},
    {"error_win", &app::OstrelApp::show_error_details}, {"advanced_win", &app::OstrelApp::show_settings},
    {"history_win", &app::OstrelApp::show_history},     {"smtp_settings_win", &app::OstrelApp::show_smtp_settings},
};

// Each case runs in a fresh UI. last_error is set so that the error window stays open as well,
// since with an empty error it closes itself.
TEST(WindowHost, EachWindowOpensByItsFlagAndClosesByItsCross) {
  for (const FlagCase& c : kFlagCases) {
    SCOPED_TRACE(c.window);
    test::WindowsUi ui;
    app::OstrelApp& app = ui.app();
    app.last_error = "Сбой";
    app.*c.flag = true;
    ui.frames(3);
    ASSERT_TRUE(ui.window_drawn(c.window));
    EXPECT_TRUE(app.*c.flag);
    // The cross must clear the flag during the click's own frame, and the window must be gone from
    // the next frame on.
    ui.click_in(c.window, "×");
    EXPECT_FALSE(app.*c.flag) << "cleared in the frame of the click";
    ui.frames(1);
    EXPECT_FALSE(ui.window_drawn(c.window));
  }
}

// The host draws its dialogs in a fixed order above the main window: the journal, then the
// settings.
TEST(WindowHost, TwoWindowsStackInTheHostsOrderAboveTheMainWindow) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.show_settings = true;
  app.show_journal = true;
  ui.frames(3);
  EXPECT_EQ(ui.display_order({"main", "journal_win", "advanced_win"}),
            (std::vector<std::string>{"main", "journal_win", "advanced_win"}));

  // A click on the main window beside the dialogs brings it to the front only for the
  // toolkit's focus: the dialogs stay drawn above it.
  ui.click_at(ImVec2(10, 10));
  // Two frames let the focus change settle before the order is read again. Both flags stay set, so
  // a click beside the dialogs does not close them.
  ui.frames(2);
  EXPECT_TRUE(app.show_settings);
  EXPECT_TRUE(app.show_journal);
  EXPECT_EQ(ui.display_order({"main", "journal_win", "advanced_win"}),
            (std::vector<std::string>{"main", "journal_win", "advanced_win"}));
}

// With no error to show, the error window clears its own flag in its first frame and is never
// drawn.
TEST(WindowHost, AnEmptyLastErrorClosesTheErrorWindowWithoutDrawingIt) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.show_error_details = true;
  ui.frames(1);
  EXPECT_FALSE(app.show_error_details);
  EXPECT_FALSE(ui.window_drawn("error_win"));

  app.last_error = "session not created: This version of ChromeDriver only supports Chrome version 114";
  app.show_error_details = true;
  ui.frames(3);
  // An error of this length is drawn whole, as a single text.
  EXPECT_TRUE(ui.text_drawn(*app.last_error));
  // The text can be selected and copied.
  ui.click("##error_text");
  ui.driver().key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.driver().key(ImGuiKey_C, ImGuiMod_Ctrl);
  EXPECT_EQ(ui.driver().clipboard(), *app.last_error);
  ui.click_in("error_win", "Понятно");
  EXPECT_FALSE(app.show_error_details);
  // Dismissing the window with "Понятно" only clears its flag.
  EXPECT_TRUE(app.last_error) << "the window never clears the error";
}

// The error holds a long path, a run of blanks and a line feed, so it wraps on screen. The
// clipboard must still receive the string exactly as stored, untouched by the wrapping.
TEST(ErrorWindow, ACopyOfAWrappedErrorIsTheErrorAsItWas) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.last_error =
      "Не удалось открыть файл /home/user/Документы/Рассылки/Декабрь/очень-длинное-имя-папки-с-отчётами/"
      "Рассылка_14_06_2025_10_30.xlsx: нет доступа    (код 13)\nсм. https://example.com/help/errors/"
      "access-denied?lang=ru&section=reports";
  app.show_error_details = true;
  ui.frames(3);
  // The error not being drawn as one piece shows that it was wrapped.
  ASSERT_FALSE(ui.text_drawn(*app.last_error)) << "the error is long enough to wrap";
  ui.click("##error_text");
  ui.driver().key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.driver().key(ImGuiKey_C, ImGuiMod_Ctrl);
  EXPECT_EQ(ui.driver().clipboard(), *app.last_error);
}

// The colour does not follow one word alone. "Отказ" at the start of a line is red, but after "✗"
// the line keeps the body colour. A counter line turns red only when it reports a sending error.
TEST(JournalWindow, LinesAreColouredByTheirKind) {
  const struct {
    const char* line;
    ImU32 colour;
  } cases[] = {
      {"Отказ 79001234567: нет WhatsApp", palette::kError},
      {"[2/3] 79001234568", palette::kDark},
      {"✓ Отправлено anna@example.com", palette::kAccent},
      {"✗ Отказ boris@example.com — 550 mailbox unavailable", palette::kBody},
      {"Проверка OK (без отправки): 79001234569", palette::kAccent},
      {"[3/3] 79001234570 ошибка отправки", palette::kError},
      {"▶ Запуск рассылки…", palette::kDark},
  };
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  for (const auto& c : cases) app.journal.emplace_back(c.line);
  app.show_journal = true;
  ui.frames(3);
  for (const auto& c : cases) EXPECT_EQ(ui.text_colour(c.line), c.colour) << c.line;
  // The footer counts the lines with a Russian plural: 7 takes "строк", 1 takes "строка", and 801
  // takes "строка".
  EXPECT_TRUE(ui.text_drawn("7 строк"));
}

// With 800 lines the view opens at the end, and an appended line keeps it at the end.
TEST(JournalWindow, EightHundredLinesStayAtTheEndAsLinesArrive) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  for (int i = 1; i <= 800; ++i) app.journal.push_back("Строка " + std::to_string(i));
  app.show_journal = true;
  ui.frames(4);
  EXPECT_TRUE(ui.text_drawn("Строка 800"));
  // The first line has scrolled out of view.
  EXPECT_FALSE(ui.text_drawn("Строка 1"));
  app.journal.emplace_back("Отправлено 79001234567");
  ui.frames(3);
  EXPECT_TRUE(ui.text_drawn("Отправлено 79001234567"));
  EXPECT_TRUE(ui.text_drawn("801 строка"));
}

// The drawn lines of the journal window in that colour, top to bottom.
std::vector<test::DrawnText> journal_texts(test::WindowsUi& ui, ImU32 colour) {
  std::vector<test::DrawnText> out;
  // Only texts on a layer whose name contains "journal_scroll" are kept, so footer and title texts
  // of the same colour are left out.
  for (const test::DrawnText& t : ui.driver().texts())
    if (t.layer.find("journal_scroll") != std::string::npos && t.colour == colour) out.push_back(t);
  // Sorting by top edge puts the pieces in reading order, so callers can compare each one with the
  // one above it.
  std::sort(out.begin(), out.end(),
            [](const test::DrawnText& a, const test::DrawnText& b) { return a.min.y < b.min.y; });
  return out;
}

TEST(JournalWindow, LongLinesWrapAndLineFeedsStartNewLines) {
  // This line holds a counter and "ошибка", so it is drawn red, and it is long enough to wrap
  // several times.
  const std::string failure =
      "[3/10] 79001234567 ошибка: unknown error: net::ERR_CONNECTION_RESET (Session info: chrome=120.0.6099.109) "
      "при открытии https://web.whatsapp.com/send?phone=79001234567 — повтор через 30 секунд, затем следующий номер";
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // The four entries are a start line, the long failure, an entry with two line feeds, and a
  // refusal that must be drawn below all of them.
  app.journal = {"▶ Запуск рассылки…", failure, "▶ Ответ сервера:\nпервая строка\nвторая строка",
                 "Отказ 79001234569: нет WhatsApp"};
  app.show_journal = true;
  ui.frames(3);
  const ImGuiWindow* panel = nullptr;
  // The journal's scroll child is looked up by name to get its clip rectangle.
  for (ImGuiWindow* w : ui.driver().context()->Windows)
    if (std::string_view(w->Name).find("journal_scroll") != std::string_view::npos) panel = w;
  ASSERT_NE(panel, nullptr);

  // The failure line: several drawn lines, each within the panel, together the whole text
  // (blanks aside: a wrap may also fall after a full stop).
  const auto without_blanks = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  const auto red = journal_texts(ui, palette::kError);
  std::string joined;
  float last_y = -1;
  int failure_lines = 0;
  for (const test::DrawnText& t : red) {
    // The refusal line is red too, and is skipped so that only the failure's pieces are joined.
    if (t.text.starts_with("Отказ")) continue;
    // Every piece must end inside the panel's clip, allowing half a point, and start strictly
    // below the piece before it.
    EXPECT_LE(t.max.x, panel->InnerClipRect.Max.x + 0.5f) << t.text;
    EXPECT_GT(t.min.y, last_y);
    last_y = t.min.y;
    joined += t.text;
    ++failure_lines;
  }
  EXPECT_GE(failure_lines, 2);
  // The texts are compared without blanks, since a break may fall where a blank stood.
  EXPECT_EQ(without_blanks(joined), without_blanks(failure));

  // The line with line feeds shows each of its lines, and the next line comes below them.
  const auto dark = journal_texts(ui, palette::kDark);
  std::vector<std::string> dark_texts;
  for (const test::DrawnText& t : dark) dark_texts.push_back(t.text);
  // The multi-line entry's three lines are drawn as three separate texts, in order, after the
  // start line.
  EXPECT_EQ(dark_texts,
            (std::vector<std::string>{"▶ Запуск рассылки…", "▶ Ответ сервера:", "первая строка", "вторая строка"}));
  const auto refusal = ui.text_rect("Отказ 79001234569: нет WhatsApp");
  ASSERT_FALSE(dark.empty());
  // The refusal starts at or below the bottom of the last dark line, so the entry after a
  // multi-line one does not overlap it.
  EXPECT_GE(refusal.Min.y, dark.back().max.y);
}

TEST(JournalWindow, ClearEmptiesTheJournalAndShowsTheEmptyState) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.journal = {"▶ Запуск рассылки…"};
  app.show_journal = true;
  ui.frames(3);
  EXPECT_TRUE(ui.text_drawn("1 строка"));
  ui.click_in("journal_win", "Очистить");
  // Clearing empties the journal during the click's own frame. The empty-state text, and the clear
  // button's absence, show only after further frames.
  EXPECT_TRUE(app.journal.empty());
  ui.frames(2);
  EXPECT_TRUE(ui.text_drawn("Журнал пуст — запустите рассылку."));
  EXPECT_FALSE(ui.item_exists("Очистить"));
  ui.click_in("journal_win", "Папка логов");
  // "Папка логов" stays available when the journal is empty, and asks the fake shell to open the
  // Logs folder under the data dir.
  EXPECT_EQ(ui.fakes().shell->opened.back(), (app.data_dir / "Logs").string());
}

TEST(HistoryWindow, FollowsHistoryJson) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto file = app_files::history_path(app.data_dir);
  // The figures 10, 8 and 2 are drawn as "8 из 10 · ошибок 2": the second figure out of the first,
  // then the third as errors.
  ASSERT_TRUE(app_files::push_history_entry(file, {"14.06.2025 10:30", "WhatsApp", 10, 8, 2, "/tmp/r1.xlsx"}).ok());
  ASSERT_TRUE(app_files::push_history_entry(file, {"15.06.2025 11:00", "Telegram", 3, 3, 0, "/tmp/r2.xlsx"}).ok());
  app.show_history = true;
  ui.frames(3);
  EXPECT_TRUE(ui.text_drawn("15.06.2025 11:00"));
  EXPECT_TRUE(ui.text_drawn("Telegram"));
  EXPECT_TRUE(ui.text_drawn("3 из 3 · ошибок 0"));
  EXPECT_TRUE(ui.text_drawn("8 из 10 · ошибок 2"));
  // Entries are listed newest first, so the entry pushed last is drawn higher.
  EXPECT_LT(ui.text_rect("15.06.2025 11:00").Min.y, ui.text_rect("14.06.2025 10:30").Min.y) << "newest first";

  // A broken file shows the empty state; a rewritten one its new entries.
  test::write_file(file, "[{\"date\": ");
  // A truncated JSON array yields the empty state rather than the old entries.
  ui.frames(2);
  EXPECT_TRUE(ui.text_drawn("Пока нет завершённых рассылок."));
  // Once the file is rewritten with a single entry, the two earlier entries disappear from the
  // window.
  test::write_file(file, app_files::history_to_json({{"16.06.2025 09:15", "Max", 5, 4, 1, "/tmp/r3.xlsx"}}));
  ui.frames(2);
  EXPECT_TRUE(ui.text_drawn("16.06.2025 09:15"));
  EXPECT_TRUE(ui.text_drawn("4 из 5 · ошибок 1"));
  EXPECT_FALSE(ui.text_drawn("Telegram"));
}

// The history's cards stand 6 apart; the journal's footer row stands 14 below its panel.
TEST(HistoryWindow, CardsAndTheJournalsFooterKeepTheirGaps) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto file = app_files::history_path(app.data_dir);
  ASSERT_TRUE(app_files::push_history_entry(file, {"14.06.2025 10:30", "WhatsApp", 10, 8, 2, "/tmp/r1.xlsx"}).ok());
  ASSERT_TRUE(app_files::push_history_entry(file, {"15.06.2025 11:00", "Telegram", 3, 3, 0, "/tmp/r2.xlsx"}).ok());
  app.show_history = true;
  ui.frames(3);
  std::vector<test::DrawnRect> cards;
  // Cards are filled rectangles in the card colour, inside "history_scroll" and wider than 300,
  // which leaves out smaller shapes drawn in the same colour.
  for (const test::DrawnRect& r : ui.driver().rects_of(palette::kCard))
    if (r.layer.find("history_scroll") != std::string::npos && r.filled && r.max.x - r.min.x > 300) cards.push_back(r);
  ASSERT_EQ(cards.size(), 2u);
  // Sorting by top edge makes cards[1] the lower card, so the gap between the two cards comes out
  // positive.
  std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.min.y < b.min.y; });
  // The opaque vertices lie half a point in from each edge.
  EXPECT_NEAR(cards[1].min.y - cards[0].max.y, 6 + 1, 1.0f);

  // The journal is opened in the same UI to measure its footer gap.
  app.show_history = false;
  app.journal = {"▶ Запуск рассылки…"};
  app.show_journal = true;
  ui.frames(3);
  std::optional<test::DrawnRect> panel;
  // The last filled rectangle in the panel colour within the journal window is taken as the
  // journal's panel.
  for (const test::DrawnRect& r : ui.driver().rects_of(palette::kPanel))
    if (r.layer.find("journal_win") != std::string::npos && r.filled) panel = r;
  ASSERT_TRUE(panel);
  const auto logs = ui.driver().item("Папка логов");
  ASSERT_TRUE(logs);
  // Half a point is added to the panel's bottom for the inset of its opaque vertices. The footer
  // button must then stand 14 below it, within a point.
  EXPECT_NEAR(logs->min.y - (panel->max.y + 0.5f), 14, 1.0f);
}

// Only the failed are errors: the entry's other figures stand apart under its row, none of them
// called an error; an entry whose report was never written says so.
TEST(HistoryWindow, FiguresOfTheirOwnAndAReportThatWasNeverWritten) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto file = app_files::history_path(app.data_dir);
  // An empty report path marks a report that was never written. The unconfirmed, not-reached and
  // skipped counts are set apart and drawn on a line of their own.
  app_files::HistoryEntry entry{"16.06.2025 09:15", "WhatsApp", 47, 41, 2, ""};
  entry.unconfirmed = 1;
  entry.not_reached = 1;
  entry.skipped = 2;
  ASSERT_TRUE(app_files::push_history_entry(file, entry).ok());
  app.show_history = true;
  ui.frames(3);
  EXPECT_TRUE(ui.text_drawn("41 из 47 · ошибок 2"));
  EXPECT_TRUE(ui.text_drawn("не подтверждено 1 · очередь не дошла 1 · пропущено 2"));
  // With no path, "Отчёт" opens nothing and shows the "not saved" note, never the "deleted or
  // moved" one.
  ui.click_in("history_win", "Отчёт");
  ui.frames(2);
  EXPECT_TRUE(ui.any_text_contains("Отчёт этой рассылки не сохранён"));
  EXPECT_FALSE(ui.any_text_contains("удалён или перемещён"));
  EXPECT_TRUE(ui.fakes().shell->opened.empty());
}

// history.json can be edited by anyone: "Отчёт" opens only a report workbook the program wrote,
// and says when it is gone.
TEST(HistoryWindow, OpensOnlyItsOwnExistingReports) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto reports = app.data_dir / "Reports";
  std::filesystem::create_directories(reports);
  const auto report = reports / test::utf8_path("Рассылка_16_06_2025_09_15.xlsx");
  // Besides the real report, the cases meet a script inside Reports, a workbook outside Reports
  // and a directory named like a workbook.
  test::write_file(report, "PK");
  test::write_file(reports / "run.sh", "#!/bin/sh\n");
  test::write_file(app.data_dir / "outside.xlsx", "PK");
  std::filesystem::create_directories(reports / "folder.xlsx");
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {core::path_to_utf8(report), true},
      {core::path_to_utf8(reports / ".." / "Reports" / report.filename()), true},
      {core::path_to_utf8(reports / "Рассылка_01_01_2025_00_00.xlsx"), false},  // deleted
      {core::path_to_utf8(reports / "run.sh"), false},
      {core::path_to_utf8(reports / ".." / "outside.xlsx"), false},
      {core::path_to_utf8(reports / "folder.xlsx"), false},
      {"/bin/sh", false},
      {"", false},
  };
  // Each case rewrites history.json with one entry pointing at its path. It clears the last error
  // and the shell's list, then clicks "Отчёт".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    test::write_file(app_files::history_path(app.data_dir),
                     app_files::history_to_json({{"16.06.2025 09:15", "Max", 5, 4, 1, c.path}}));
    app.last_error.reset();
    ui.fakes().shell->opened.clear();
    app.show_history = true;
    ui.frames(3);
    ui.click_in("history_win", "Отчёт");
    if (c.opens) {
      ASSERT_EQ(ui.fakes().shell->opened.size(), 1u);
      // A path that leaves Reports through ".." and comes back still opens, and the shell receives
      // the report's canonical path.
      EXPECT_EQ(ui.fakes().shell->opened[0], core::path_to_utf8(std::filesystem::canonical(report)));
      EXPECT_FALSE(app.last_error);
    } else {
      EXPECT_TRUE(ui.fakes().shell->opened.empty()) << ui.fakes().shell->opened.front();
      // A refused path never sets last_error, and its note is drawn under the history entry.
      EXPECT_FALSE(app.last_error) << "the entry's own line, not the main window's error card";
      ui.frames(2);
      // An entry without a path: its report was never written.
      EXPECT_TRUE(ui.any_text_contains(c.path.empty() ? "Отчёт этой рассылки не сохранён"
                                                      : "Отчёт этой рассылки больше не найден"));
    }
  }
}

// A run cut off before its workbook stands in the history with its list of sends that went:
// "Отчёт" opens that list; when the list is not there the entry says why, never that a workbook
// was deleted.
TEST(HistoryWindow, ARunCutOffBeforeItsWorkbookOpensItsListOfSends) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto reports = app.data_dir / "Reports";
  const auto list =
      test::write_file(reports / test::utf8_path("Успешно_16_06_2025_09_15_.txt"), "09:15:05 , 9001112233\n");
  const struct {
    std::string path;
    uint64_t sent;
    bool opens;
    const char* said;  // how the entry's line begins
  } cases[] = {
      {core::path_to_utf8(list), 1, true, ""},
      {core::path_to_utf8(reports / test::utf8_path("Успешно_17_06_2025_10_00_.txt")), 0, false,
       "Рассылка была прервана до отчёта, и ни одна её отправка"},
      {core::path_to_utf8(reports / test::utf8_path("Успешно_18_06_2025_10_00_.txt")), 2, false,
       "Рассылка была прервана до отчёта, а её список отправленных"},
  };
  const auto history = app_files::history_path(app.data_dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // All entries here are the same size, so each case moves the file's write time forward by its
    // index plus one: 1, 2 and 3 seconds.
    test::write_file(history,
                     app_files::history_to_json({{"16.06.2025 09:15", "WhatsApp", 3, c.sent, 0, c.path, 1, 1, 0}}));
    // The window reads the file anew when its time or size changes; the entries are of one size
    // and may be written within one tick of the file system's clock.
    std::filesystem::last_write_time(history,
                                     std::filesystem::last_write_time(history) + std::chrono::seconds(&c - cases + 1));
    ui.fakes().shell->opened.clear();
    app.show_history = true;
    ui.frames(3);
    ui.click_in("history_win", "Отчёт");
    ui.frames(2);
    // Only the first list exists. For the two missing lists the note differs by the sent count: 0
    // sends, or 2 sends whose list is gone.
    if (c.opens) {
      ASSERT_EQ(ui.fakes().shell->opened.size(), 1u);
      EXPECT_EQ(ui.fakes().shell->opened[0], core::path_to_utf8(std::filesystem::canonical(list)));
    } else {
      EXPECT_TRUE(ui.fakes().shell->opened.empty()) << ui.fakes().shell->opened.front();
      EXPECT_TRUE(ui.any_text_contains(c.said)) << c.said;
    }
    // In no case does the entry say that a workbook can no longer be found.
    EXPECT_FALSE(ui.any_text_contains("Отчёт этой рассылки больше не найден"));
    // The window is closed between cases, so each opening starts without a note.
    app.show_history = false;
    ui.frames(2);
  }
}

// The line that a report is gone stands under the entry whose report it is, and goes when a
// report then opens.
TEST(HistoryWindow, AGoneReportIsToldUnderItsEntryUntilAReportOpens) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const auto reports = app.data_dir / "Reports";
  std::filesystem::create_directories(reports);
  const auto report = reports / test::utf8_path("Рассылка_16_06_2025_09_15.xlsx");
  test::write_file(report, "PK");
  const std::string gone = core::path_to_utf8(reports / "Рассылка_01_01_2025_00_00.xlsx");
  // The first entry, drawn on top, points at a missing report, and the second points at one that
  // exists.
  test::write_file(app_files::history_path(app.data_dir),
                   app_files::history_to_json({{"17.06.2025 10:00", "Max", 5, 4, 1, gone},
                                               {"16.06.2025 09:15", "WhatsApp", 3, 3, 0, core::path_to_utf8(report)}}));
  app.show_history = true;
  ui.frames(3);
  std::vector<gui::ui::ProbedItem> buttons;
  // Collects the history's "Отчёт" buttons from top to bottom. It is called again after each
  // click, because a note drawn between the entries moves the lower button.
  const auto report_buttons = [&] {
    buttons.clear();
    for (const auto& item : ui.driver().items())
      if (item.visible == "Отчёт" && item.window.find("history") != std::string::npos) buttons.push_back(item);
    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.min.y < b.min.y; });
    return buttons.size();
  };
  ASSERT_EQ(report_buttons(), 2u);
  ui.driver().click(buttons[0].id);
  ui.frames(2);
  EXPECT_FALSE(app.last_error);
  // The "gone" note is a line inside the history window; last_error stays empty.
  const auto line = ui.driver().text("Отчёт этой рассылки больше не найден");
  ASSERT_TRUE(line);
  ASSERT_EQ(report_buttons(), 2u);
  EXPECT_GT(line->min.y, buttons[0].max.y) << "under the first entry's row";
  EXPECT_LT(line->max.y, buttons[1].min.y) << "above the second entry";

  ui.driver().click(buttons[1].id);
  ui.frames(2);
  ASSERT_EQ(ui.fakes().shell->opened.size(), 1u);
  // Opening a report clears both the note and the app's history_report_gone flag.
  EXPECT_FALSE(ui.any_text_contains("больше не найден")) << "a report that opens clears the line";
  EXPECT_FALSE(app.history_report_gone);
}

// Of two entries whose reports were never written, only the one asked about says so; the
// window opened again says nothing until asked again.
TEST(HistoryWindow, TheNoteOfAnUnwrittenReportBelongsToItsEntryAlone) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  test::write_file(app_files::history_path(app.data_dir),
                   app_files::history_to_json(
                       {{"17.06.2025 10:00", "Max", 5, 4, 1, ""}, {"16.06.2025 09:15", "WhatsApp", 3, 3, 0, ""}}));
  app.show_history = true;
  ui.frames(3);
  const auto buttons = [&] {
    std::vector<gui::ui::ProbedItem> found;
    for (const auto& item : ui.driver().items())
      if (item.visible == "Отчёт" && item.window.find("history") != std::string::npos) found.push_back(item);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.min.y < b.min.y; });
    return found;
  };
  const auto notes = [&] {
    std::vector<test::DrawnText> found;
    for (const auto& t : ui.driver().texts())
      if (t.text.find("Отчёт этой рассылки не сохранён") != std::string::npos) found.push_back(t);
    return found;
  };
  auto report = buttons();
  ASSERT_EQ(report.size(), 2u);
  // Only the lower entry's button is clicked, so only that entry may show the note.
  ui.driver().click(report[1].id);
  ui.frames(2);
  report = buttons();
  ASSERT_EQ(report.size(), 2u);
  const auto shown = notes();
  ASSERT_EQ(shown.size(), 1u) << "under the entry asked about only";
  EXPECT_GT(shown[0].min.y, report[1].max.y) << "under the second entry";

  // Closed and opened again: no entry asked about yet.
  app.show_history = false;
  ui.frames(2);
  app.show_history = true;
  ui.frames(3);
  EXPECT_TRUE(notes().empty());
  EXPECT_FALSE(app.history_report_gone);
}

TEST(ReportsWindow, ShowsTheLastReportAndOpensTheFolders) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.show_reports = true;
  ui.frames(3);
  // Before last_report_path is set, the window shows a placeholder instead of a path.
  EXPECT_TRUE(ui.text_drawn("После рассылки здесь появится путь к отчёту."));
  // Setting the path takes effect in the next frames, which draw the report's file name.
  app.last_report_path = app.data_dir / test::utf8_path("Reports/Рассылка_14_06_2025_10_30.xlsx");
  ui.frames(2);
  EXPECT_TRUE(ui.text_drawn("Рассылка_14_06_2025_10_30.xlsx"));
  ui.click_in("reports_win", "Открыть");
  EXPECT_EQ(ui.fakes().shell->opened.back(), app.last_report_path->string());
  // "Reject (отказы)" opens the Reject folder under the data dir, and the window stays open after
  // both clicks.
  ui.click_in("reports_win", "Reject (отказы)");
  EXPECT_EQ(ui.fakes().shell->opened.back(), (app.data_dir / "Reject").string());
  EXPECT_TRUE(app.show_reports);
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
