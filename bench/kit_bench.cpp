// The widget kit: one headless frame of the kit page (every preset, a segment, the emoji
// popup open, a preview with emoji), and the rich text of a long message, which the
// preview redraws on every keystroke.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include "support/kit_page.h"
#endif
#include "core/utf8.h"
#include "ui/assets/fonts.h"
#include "ui/kit/emoji.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/rules/rich_text_tokens.h"

namespace {

using namespace ostrel::gui;

struct Toolkit {
  Toolkit() {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100, 760);
    io.DeltaTime = 1.0f / 60.0f;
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
  for (int i = 0; i < 200; ++i) {
    for (const char* w : {"Привет, ", "скидка ", "до "}) {
      out += w;
      chars += ostrel::core::utf8_length(w);
    }
    out += emoji[static_cast<size_t>(i) % emoji.size()];
    out += i % 10 == 9 ? "\n" : " ";
    chars += 2;
  }
  return out;
}

void BM_RichTextTokens(benchmark::State& state) {
  const std::string text = long_message();
  for (auto _ : state) benchmark::DoNotOptimize(ui::rules::rich_text_tokens(text, ui::emoji::texts()));
  state.counters["chars"] = static_cast<double>(ostrel::core::utf8_length(text));
}
BENCHMARK(BM_RichTextTokens)->Unit(benchmark::kMicrosecond);

void BM_RichTextFrame(benchmark::State& state) {
  Toolkit toolkit;
  const std::string text = long_message();
  for (auto _ : state) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(380, 760));
    ImGui::Begin("preview", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::emoji::rich_text(text, 12.5f, ui::palette::kDark);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_RichTextFrame)->Unit(benchmark::kMicrosecond);

#ifdef OSTREL_HAVE_TEST_SUPPORT
void BM_KitPageFrame(benchmark::State& state) {
  Toolkit toolkit;
  testing::KitPage page;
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
