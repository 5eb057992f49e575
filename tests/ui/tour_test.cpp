// The tour: every state the screenshot program registers, pictured in the real window with
// the OpenGL renderer under Xvfb into build/test/tour/<state>.png, each picture checked by a
// few pixel probes, and tour/index.html listing them all. States registered later join the
// tour by themselves; the checks every picture gets are generic, and a table adds probes for
// the looks it knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/files/build_paths.h"
#include "support/processes/gui_process.h"
#include "support/ui/png_pixels.h"
#include "support/ui/screenshots.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kPage = 0xF4F6FA;
constexpr uint32_t kWhite = 0xFFFFFF;

struct Registered {
  std::string name;
  int width = 0, height = 0;
};

// The states as the program lists them, each with its window's size.
std::vector<Registered> registered_states() {
  const Finished listed =
      run_process({::ostrel::test::build_paths::ui_screenshots_exe(), "--sizes"}, base_environment());
  EXPECT_EQ(listed.status, 0) << listed.out;
  std::vector<Registered> out;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    Registered r;
    std::istringstream fields(line);
    if (fields >> r.name >> r.width >> r.height) out.push_back(r);
  }
  return out;
}

fs::path tour_dir() { return fs::path(::ostrel::test::build_paths::screenshot_dir()).parent_path() / "tour"; }

// --- What every picture must show ---

std::string colour_text(const Pixels& px, int x, int y) { return hex_text(px.at(x, y)); }

void check_generic(const Pixels& px, const Registered& state, std::vector<std::string>& problems) {
  if (px.width != state.width || px.height != state.height) {
    problems.push_back("size " + std::to_string(px.width) + "×" + std::to_string(px.height) + ", not " +
                       std::to_string(state.width) + "×" + std::to_string(state.height));
    return;
  }
  std::map<uint32_t, int> colours;
  int black = 0;
  for (size_t i = 0; i + 2 < px.rgb.size(); i += 3) {
    const uint32_t c = (uint32_t{px.rgb[i]} << 16) | (uint32_t{px.rgb[i + 1]} << 8) | px.rgb[i + 2];
    ++colours[c];
    if (c == 0) ++black;
  }
  const int total = px.width * px.height;
  int most = 0;
  for (const auto& [colour, n] : colours) most = std::max(most, n);
  // A window that drew nothing (or whose picture was taken from another window) is one
  // colour, mostly black, or without the theme's page.
  if (colours.size() < 32 || most > total * 99 / 100)
    problems.push_back("blank: " + std::to_string(colours.size()) + " colours, the commonest on " +
                       std::to_string(100LL * most / total) + "% of the picture");
  if (black > total / 100) problems.push_back("black on " + std::to_string(100LL * black / total) + "% of the picture");
  const auto page = colours.find(kPage);
  if (page == colours.end() || page->second < total / 50)
    problems.push_back("the page colour #F4F6FA on less than 2% of the picture");
}

// --- Looks known by name ---

struct Probe {
  const char* place;
  int x, y;
  uint32_t colour;
};

void check_probes(const Pixels& px, std::initializer_list<Probe> probes, std::vector<std::string>& problems) {
  for (const Probe& p : probes)
    if (!near(px.at(p.x, p.y), rgb_hex(p.colour), 2))
      problems.push_back(std::string(p.place) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " is " +
                         colour_text(px, p.x, p.y) + ", not " + hex_text(rgb_hex(p.colour)));
}

bool starts_with_any(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return name.starts_with(p); });
}

// The main window's frame: the sidebar card, the page between it and the body, the top bar.
void check_main_window(const Pixels& px, bool collapsed, std::vector<std::string>& problems) {
  const int sidebar_x = collapsed ? 40 : 120;
  const int gap_x = collapsed ? 77 : 234;
  check_probes(px,
               {{"sidebar card", sidebar_x, 600, kWhite},
                {"page right of the sidebar", gap_x, px.height - 30, kPage},
                {"top bar card", 500, 20, kWhite},
                {"page at the right edge", px.width - 8, 400, kPage}},
               problems);
}

// A dialog over the bare page: the page in the corners and a white card centred across.
void check_dialog_over_page(const Pixels& px, std::vector<std::string>& problems) {
  const int w = px.width, h = px.height;
  check_probes(px,
               {{"top left corner", 4, 4, kPage},
                {"top right corner", w - 5, 4, kPage},
                {"bottom left corner", 4, h - 5, kPage},
                {"bottom right corner", w - 5, h - 5, kPage}},
               problems);
  const int row = h / 2 - 20;
  int left = -1, right = -1;
  for (int x = 0; x < w; ++x)
    if (px.at(x, row) == rgb_hex(kWhite)) {
      if (left < 0) left = x;
      right = x;
    }
  if (left < 0) {
    problems.push_back("no white card across row " + std::to_string(row));
    return;
  }
  if (std::abs(left + right - (w - 1)) > 3 || left < 60)
    problems.push_back("the card spans x " + std::to_string(left) + " to " + std::to_string(right) + " on row " +
                       std::to_string(row) + ": not a dialog centred on the page");
}

constexpr uint32_t kStopFill = 0x16233A;
constexpr uint32_t kErrorFill = 0xFBEEEC;
constexpr uint32_t kAccent = 0x2A6FDB;
constexpr uint32_t kTrack = 0xE3E8F0;

void check_known_look(const Pixels& px, const std::string& name, std::vector<std::string>& problems) {
  if (starts_with_any(name, {"journal_window", "reports_window", "error_window", "history_window", "settings_window",
                             "smtp_settings_window"}))
    check_dialog_over_page(px, problems);
  if (starts_with_any(name, {"shell_", "messengers_", "email_", "websites", "tour_", "start"}))
    check_main_window(px, name == "shell_collapsed", problems);

  static const std::map<std::string, std::vector<Probe>> specific = {
      {"messengers_running", {{"stop button", 870, 770, kStopFill}}},
      {"shell_messengers_running", {{"stop button", 870, 770, kStopFill}}},
      {"tour_journal_over_broadcast", {{"stop button", 870, 770, kStopFill}, {"journal card", 222, 400, kWhite}}},
      {"tour_email_running", {{"stop button", 870, 770, kStopFill}}},
      {"tour_websites_running", {{"stop button", 870, 770, kStopFill}}},
      {"messengers_error", {{"error card", 600, 152, kErrorFill}}},
      {"email_error", {{"error banner", 600, 152, kErrorFill}}},
      {"websites_filled", {{"error banner", 600, 152, kErrorFill}}},
      {"smtp_settings_window_failed_test", {{"failed test box", 700, 590, kErrorFill}}},
      {"shell_collapsed", {{"page where the wide sidebar would be", 120, 727, kPage}}},
      {"shell_banner", {{"new-version banner", 600, 145, 0xEAF1FC}}},
      {"tour_emoji_picker", {{"emoji popup", 640, 480, kWhite}}},
      {"tour_email_template_menu", {{"template popup", 655, 500, kWhite}}},
      // After a run with failures: the filled track right of the indicator's text and the retry
      // button, whole at the default size (its left end) and short at the smallest.
      {"polish_after_run", {{"filled track", 450, 767, kAccent}, {"whole retry label", 565, 768, kErrorFill}}},
      {"polish_after_run_smallest", {{"filled track", 300, 587, kAccent}, {"retry button", 475, 588, kErrorFill}}},
      {"polish_after_run_unconfirmed",
       {{"filled track", 450, 767, kAccent}, {"whole retry label", 565, 768, kErrorFill}}},
      {"polish_after_run_unconfirmed_smallest",
       {{"filled track", 300, 587, kAccent}, {"retry button", 475, 588, kErrorFill}}},
      {"polish_email_after_run", {{"filled track", 400, 768, kAccent}, {"retry button", 635, 768, kErrorFill}}},
      // The account not set up keeps its text in the row: the track right of it.
      {"polish_email_after_run_smallest",
       {{"filled track", 420, 587, kAccent}, {"retry button", 475, 588, kErrorFill}}},
      {"polish_email_after_run_unconfirmed",
       {{"filled track", 400, 768, kAccent}, {"retry button", 635, 768, kErrorFill}}},
      {"polish_email_after_run_unconfirmed_smallest",
       {{"filled track", 420, 587, kAccent}, {"retry button", 475, 588, kErrorFill}}},
      // The track takes the room left of the next item at every size (its right end filled).
      {"counts_after_run_unconfirmed_smallest", {{"track's right end", 450, 587, kAccent}}},
      {"counts_after_run_unconfirmed", {{"track's right end", 540, 767, kAccent}}},
      {"counts_after_run_unconfirmed_wide", {{"track's right end", 735, 767, kAccent}}},
      // 44 of 47 handled, 3 not reached: the track's last sixteenth is left unfilled.
      {"counts_after_run_every_figure_wide",
       {{"filled track before the not reached", 720, 767, kAccent}, {"track's right end", 740, 767, kTrack}}},
      // A run stopped at the first of 12,345: the track left unfilled from its left end.
      {"counts_after_stopped_run_smallest", {{"track's left end", 292, 587, kTrack}}},
      {"counts_after_stopped_run", {{"track's left end", 410, 767, kTrack}}},
      {"counts_after_stopped_run_wide", {{"track's left end", 410, 767, kTrack}}},
      {"counts_email_after_run_smallest", {{"track's right end", 450, 589, kAccent}}},
      // The reports window opened over the history window stands in front of it, and comes
      // back in front from behind it with its button.
      {"counts_reports_over_history", {{"reports window's open button", 673, 359, kAccent}}},
      {"row_reports_brought_back", {{"reports window's open button", 673, 359, kAccent}}},
      // The picture's chip on the toolbar's line: its fill from 298 to 317, centred like the
      // emoji button (295 to 321) beside it.
      {"layout_long_picture_name",
       {{"chip above its name", 520, 299, 0xEAF1FC},
        {"chip below its name", 520, 316, 0xEAF1FC},
        {"card above the chip", 520, 295, kWhite},
        {"card below the chip", 520, 320, kWhite}}},
  };
  if (const auto it = specific.find(name); it != specific.end())
    for (const Probe& p : it->second) check_probes(px, {p}, problems);

  // The entry whose report was never written says so in red under its row.
  if (name == "counts_history_figures") {
    const int red = px.count_near(rgb_hex(0xC4574E), 40, 280, 266, 780, 284);
    if (red < 40) problems.push_back("no red line of the unwritten report under the newest entry");
  }

  // The delayed start's popup opens above its button, wherever the status bar puts that: its
  // "Запланировать" fills part of the band above the bar with the accent colour.
  if (name == "tour_delayed_start_popup" || name == "tour_email_delayed_start_popup") {
    const int accent = px.count_near(rgb_hex(kAccent), 2, 0, 600, px.width, 750);
    if (accent < 1000)
      problems.push_back("no schedule button above the status bar (" + std::to_string(accent) + " accent pixels)");
  }
}

// --- The index ---

std::string html_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

struct Pictured {
  Registered state;
  std::vector<std::string> problems;
  double seconds = 0;
};

void write_index(const fs::path& file, const std::vector<Pictured>& pictures, double seconds) {
  std::ofstream out(file);
  out << "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Velisto: screens</title>\n"
         "<style>body{font-family:sans-serif;background:#eee;margin:20px}"
         "figure{display:inline-block;margin:10px;vertical-align:top;background:#fff;padding:8px}"
         "img{width:530px;border:1px solid #ccc}figcaption{font:14px monospace;margin-top:6px}"
         ".bad{color:#c4574e}</style></head><body>\n";
  out << "<h1>Velisto: " << pictures.size() << " screens</h1>\n<p>OpenGL renderer, pictured in "
      << static_cast<int>(seconds) << " s.</p>\n";
  for (const Pictured& p : pictures) {
    const std::string name = html_escaped(p.state.name);
    out << "<figure id=\"" << name << "\"><a href=\"" << name << ".png\"><img src=\"" << name << ".png\" alt=\"" << name
        << "\"></a><figcaption>" << name << " · " << p.state.width << "×" << p.state.height;
    for (const std::string& problem : p.problems) out << "<div class=\"bad\">" << html_escaped(problem) << "</div>";
    out << "</figcaption></figure>\n";
  }
  out << "</body></html>\n";
}

// Pictures every state, a few at a time, each worker on a display of its own: windows on one
// display overlap, and a window's picture is taken from the screen.
std::vector<Pictured> picture_all(const std::vector<Registered>& states, const fs::path& dir) {
  std::vector<Pictured> pictures(states.size());
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u);
  // One after the other: servers starting together race for the same display number.
  std::vector<std::unique_ptr<XvfbDisplay>> displays;
  for (unsigned w = 0; w < workers; ++w) displays.push_back(std::make_unique<XvfbDisplay>());
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      const XvfbDisplay& display = *displays[w];
      for (size_t i; (i = next++) < states.size();) {
        Pictured& p = pictures[i];
        p.state = states[i];
        if (!display.ok()) {
          p.problems.push_back("Xvfb did not start");
          continue;
        }
        const auto start = Clock::now();
        const Screenshot shot = render_screenshot(display, p.state.name, "opengl", dir / (p.state.name + ".png"));
        p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (shot.status != 0 || !shot.pixels) {
          p.problems.push_back("no picture (exit " + std::to_string(shot.status) + "): " + shot.output);
          continue;
        }
        check_generic(*shot.pixels, p.state, p.problems);
        check_known_look(*shot.pixels, p.state.name, p.problems);
      }
    });
  for (std::thread& t : threads) t.join();
  return pictures;
}

TEST(Tour, EveryRegisteredStateIsPicturedAndLooksSound) {
  const std::vector<Registered> states = registered_states();
  // Every section and every dialog window has its picture.
  for (const char* required :
       {"messengers_empty", "messengers_filled", "email_empty", "email_filled", "websites", "shell_autoresponder",
        "shell_settings", "journal_window", "reports_window", "error_window", "history_window",
        "settings_window_broadcast", "smtp_settings_window", "tour_broadcast_scheduled", "tour_delayed_start_popup",
        // Long texts and the bars after a run, at the default and the smallest window.
        "polish_long_template_name", "polish_long_template_name_smallest", "polish_after_run",
        "polish_after_run_smallest", "polish_after_run_unconfirmed", "polish_after_run_unconfirmed_smallest",
        "polish_email_after_run", "polish_email_after_run_smallest", "polish_email_after_run_unconfirmed",
        "polish_email_after_run_unconfirmed_smallest", "smtp_settings_window_two_line_failure",
        "layout_long_picture_name",
        // Every figure of a run at the smallest, the default and a wide window; the history's
        // figures and an unwritten report; a dialog opened over another.
        "counts_after_run_every_figure_smallest", "counts_after_run_every_figure", "counts_after_run_every_figure_wide",
        "counts_after_run_unconfirmed_smallest", "counts_after_run_unconfirmed", "counts_after_run_unconfirmed_wide",
        "counts_email_after_run_smallest", "counts_email_after_run", "counts_email_after_run_wide",
        "counts_history_figures", "counts_reports_over_history",
        // The bars' row in each of its states at the three sizes, and a dialog brought back.
        "row_after_run_driver_error", "row_after_run_driver_error_smallest", "row_after_run_driver_error_wide",
        "row_after_run_five_digits_smallest", "row_list_cleared_after_run_smallest", "row_retry_alone_smallest",
        "row_during_run", "row_email_after_run_no_account_smallest", "row_email_after_run_five_digits_smallest",
        "row_email_list_cleared_after_run_smallest", "row_email_retry_alone", "row_email_during_run",
        "row_reports_brought_back"})
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [&](const Registered& r) { return r.name == required; }))
        << "no state \"" << required << "\"";

  const fs::path dir = tour_dir();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto start = Clock::now();
  const std::vector<Pictured> pictures = picture_all(states, dir);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  write_index(dir / "index.html", pictures, seconds);

  std::ifstream index_file(dir / "index.html");
  const std::string index((std::istreambuf_iterator<char>(index_file)), std::istreambuf_iterator<char>());
  for (const Registered& state : states)
    EXPECT_NE(index.find("src=\"" + state.name + ".png\""), std::string::npos) << state.name << " is not in the index";

  double slowest = 0;
  for (const Pictured& p : pictures) {
    slowest = std::max(slowest, p.seconds);
    for (const std::string& problem : p.problems) ADD_FAILURE() << p.state.name << ": " << problem;
  }
  std::printf("tour: %zu states in %.1f s (slowest %.1f s), %s\n", pictures.size(), seconds, slowest,
              (dir / "index.html").c_str());
}

// The generic checks on pictures made here: what a window that drew nothing, or a picture
// taken from under another window, looks like.
Pixels filled(int width, int height, uint32_t colour) {
  Pixels px;
  px.width = width;
  px.height = height;
  const Rgb c = rgb_hex(colour);
  for (int i = 0; i < width * height; ++i)
    px.rgb.insert(px.rgb.end(),
                  {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b)});
  return px;
}

TEST(TourChecks, BlankBlackAndMissizedPicturesAreFaults) {
  const Registered state{"x", 40, 30};
  const auto problems = [&](const Pixels& px) {
    std::vector<std::string> out;
    check_generic(px, state, out);
    return out;
  };
  EXPECT_EQ(problems(filled(40, 30, 0x000000)).size(), 3u) << "blank, black and without the page";
  EXPECT_EQ(problems(filled(40, 30, kPage)).size(), 1u) << "blank";
  EXPECT_EQ(problems(filled(41, 30, kPage)).size(), 1u) << "the size";

  // The page with enough else on it passes.
  Pixels drawn = filled(40, 30, kPage);
  for (size_t i = 0; i < 200 * 3; ++i) drawn.rgb[i] = static_cast<unsigned char>(i % 251);
  EXPECT_TRUE(problems(drawn).empty()) << ::testing::PrintToString(problems(drawn));
}

}  // namespace
}  // namespace ostrel::test
