// The widget kit: one headless frame of the kit page (every preset, a segment, the emoji
// popup open, a preview with emoji), and the rich text of a long message, which the
// preview redraws on every keystroke.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include "support/ui/kit_page.h"
#endif
#include "core/utf8.h"
#include "ui/assets/fonts.h"
#include "ui/kit/emoji.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/kit/wrapped_lines.h"
#include "ui/rules/rich_text_tokens.h"

namespace {

using namespace ostrel::gui;

// Sets up a headless ImGui context for one benchmark: fonts built, theme applied, no .ini file, a
// fixed display size and a 60 Hz frame step. The destructor drops the fonts before destroying the
// context.
struct Toolkit {
  Toolkit() {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100, 760);
    io.DeltaTime = 1.0f / 60.0f;
    // No frame can be drawn without fonts, so a failure aborts the whole run rather than timing
    // nothing.
    if (!ui::build_fonts(io.Fonts).ok()) std::abort();
    theme::apply(ctx);
  }
  ~Toolkit() {
    ui::forget_fonts();
    ImGui::DestroyContext(ctx);
  }
  ImGuiContext* ctx = nullptr;
};

// About 4,000 characters: Cyrillic words with 200 emoji of the list between them.
std::string long_message() {
  const auto& emoji = ui::emoji::texts();
  std::string out;
  size_t chars = 0;
  // Each of the 200 rounds adds three words, one emoji and a separator. Every tenth round (i = 9,
  // 19, … 199) uses a newline, which gives 20 lines.
  for (int i = 0; i < 200; ++i) {
    for (const char* w : {"Привет, ", "скидка ", "до "}) {
      out += w;
      chars += ostrel::core::utf8_length(w);
    }
    out += emoji[static_cast<size_t>(i) % emoji.size()];
    out += i % 10 == 9 ? "\n" : " ";
    // Counts the emoji and the separator as one character each.
    chars += 2;
  }
  return out;
}

void BM_RichTextTokens(benchmark::State& state) {
  const std::string text = long_message();
  for (auto _ : state) benchmark::DoNotOptimize(ui::rules::rich_text_tokens(text, ui::emoji::texts()));
  // The counter is set after the loop, so measuring the length stays out of the timing.
  state.counters["chars"] = static_cast<double>(ostrel::core::utf8_length(text));
}
BENCHMARK(BM_RichTextTokens)->Unit(benchmark::kMicrosecond);

void BM_RichTextFrame(benchmark::State& state) {
  Toolkit toolkit;
  const std::string text = long_message();
  for (auto _ : state) {
    // Each iteration is one whole frame from NewFrame to Render, so both layout and draw-list
    // building are in the time.
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // A fixed position and size give every frame the same layout.
    ImGui::SetNextWindowSize(ImVec2(380, 760));
    ImGui::Begin("preview", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::emoji::rich_text(text, 12.5f, ui::palette::kDark);
    ImGui::End();
    ImGui::Render();
    // Reading the vertex count keeps the frame's output live.
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_RichTextFrame)->Unit(benchmark::kMicrosecond);

// A frame of the journal's list: `range(0)` lines of about 200 characters, wrapped at the
// panel's width, scrolled to the end.
void BM_WrappedLinesFrame(benchmark::State& state) {
  Toolkit toolkit;
  std::vector<std::string> lines;
  for (int64_t i = 0; i < state.range(0); ++i)
    lines.push_back("[" + std::to_string(i) +
                    "/5000] 79001234567 ошибка: unknown error: net::ERR_CONNECTION_RESET "
                    "(Session info: chrome=120.0.6099.109) при открытии https://web.whatsapp.com/send?phone=7900");
  const ui::kit::TextStyle style{12, 0, ui::FontFace::Monospace};
  // Every line gets the same body colour, so the time goes to wrapping and drawing, not to
  // choosing colours.
  const auto colour = [](std::string_view) { return ui::palette::kBody; };
  for (auto _ : state) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(612, 410));
    ImGui::Begin("journal", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::kit::wrapped_lines(lines, style, colour);
    // Keeps the view at the end of the list on every frame.
    ImGui::SetScrollHereY(1.0f);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_WrappedLinesFrame)->Arg(800)->Arg(5000)->Unit(benchmark::kMicrosecond);

#ifdef OSTREL_HAVE_TEST_SUPPORT
void BM_KitPageFrame(benchmark::State& state) {
  Toolkit toolkit;
  testing::KitPage page;
  // With the picker open, its popup is drawn in every timed frame as well.
  page.open_picker = true;
  for (auto _ : state) {
    ImGui::NewFrame();
    testing::draw_kit_page(page);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_KitPageFrame)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
