/*
 * Tests how the renderer is chosen: only the exact words opengl and vulkan force one; otherwise
 * OpenGL is tried first and its failure falls back to Vulkan, with progress lines logged. A
 * scripted runner feeds one result per attempt and records the attempts, the log lines and how
 * many lines existed when each attempt began.
 */
#include "startup/renderer_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::gui::startup {
namespace {

TEST(RendererChoice, OnlyTheExactWordsForceARenderer) {
  struct Case {
    std::optional<std::string> value;
    std::optional<Renderer> forced;
  };
  // Other letter case, spaces, a trailing line feed and other names all count as unset, so the
  // default order applies.
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},         {"opengl", Renderer::OpenGl},
      {"vulkan", Renderer::Vulkan}, {"OpenGL", std::nullopt},   {"VULKAN", std::nullopt},
      {" opengl", std::nullopt},    {"vulkan\n", std::nullopt}, {"gl", std::nullopt},
      {"wgpu", std::nullopt},       {"\xFF\xFE", std::nullopt},  // not valid text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    EXPECT_EQ(forced_renderer(c.value), c.forced);
  }
}

struct Script {
  explicit Script(std::vector<core::Status> r) : results(std::move(r)) {}
  std::vector<core::Status> results;  // one per attempt, in order
  std::vector<Renderer> attempts;
  std::vector<size_t> lines_before;  // log lines written when each attempt started
  std::vector<std::string> lines;

  // run_with_fallback gets the setting, a launcher called once per attempt and a line sink;
  // results.at throws if more attempts are made than scripted, so an extra attempt fails the test.
  core::Status run(const std::optional<std::string>& qx) {
    return run_with_fallback(
        qx,
        [this](Renderer r) {
          attempts.push_back(r);
          lines_before.push_back(lines.size());
          return results.at(attempts.size() - 1);
        },
        [this](std::string_view line) { lines.emplace_back(line); });
  }
};

// The tests expect both display() and the log lines to show only the context text, never the inner
// cause.
core::Status fail(const std::string& text) { return core::make_error("внутренняя причина").context(text); }

TEST(RendererChoice, DefaultOrderStopsAtTheFirstWorkingRenderer) {
  Script s({core::Status()});
  EXPECT_TRUE(s.run(std::nullopt).ok());
  EXPECT_EQ(s.attempts, std::vector<Renderer>{Renderer::OpenGl});
  EXPECT_EQ(s.lines, std::vector<std::string>{"рендерер: пробую opengl (OpenGL)…"});
}

TEST(RendererChoice, AFailedOpenGlFallsBackToVulkan) {
  // An empty or wrongly cased value behaves as unset, so all three take the default order.
  for (const std::optional<std::string>& qx :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("OpenGL")}) {
    Script s({fail("нет OpenGL 3.3"), core::Status()});
    EXPECT_TRUE(s.run(qx).ok());
    EXPECT_EQ(s.attempts, (std::vector<Renderer>{Renderer::OpenGl, Renderer::Vulkan}));
    // The success line follows the second run, which returns when the window closes.
    EXPECT_EQ(s.lines_before, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(s.lines, (std::vector<std::string>{
                           "рендерер: пробую opengl (OpenGL)…",
                           "opengl не запустился: нет OpenGL 3.3 — переключаюсь на vulkan (DirectX 12/Vulkan/Metal)…",
                           "vulkan: окно создано успешно.",
                       }));
  }
}

TEST(RendererChoice, BothFailingReturnsTheSecondError) {
  Script s({fail("первая"), fail("вторая")});
  const core::Status st = s.run(std::nullopt);
  ASSERT_FALSE(st.ok());
  // Both failing returns Vulkan's error and logs three lines: the first attempt, the switch with
  // the first reason, then the second failure.
  EXPECT_EQ(st.error().display(), "вторая");
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[1], "opengl не запустился: первая — переключаюсь на vulkan (DirectX 12/Vulkan/Metal)…");
  EXPECT_EQ(s.lines[2], "vulkan тоже не запустился: вторая");
}

TEST(RendererChoice, AForcedRendererGetsOneAttemptAndNoFailureLine) {
  struct Case {
    std::string word;
    Renderer renderer;
    bool succeeds;
  };
  const Case cases[] = {{"opengl", Renderer::OpenGl, true},
                        {"opengl", Renderer::OpenGl, false},
                        {"vulkan", Renderer::Vulkan, true},
                        {"vulkan", Renderer::Vulkan, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + (c.succeeds ? " ok" : " fails"));
    Script s({c.succeeds ? core::Status() : fail("сбой")});
    // A forced word gets one attempt and no fallback even when it fails; its error is returned as
    // is, and only the forcing line is logged.
    const core::Status st = s.run(c.word);
    EXPECT_EQ(st.ok(), c.succeeds);
    if (!c.succeeds) {
      EXPECT_EQ(st.error().display(), "сбой");
    }
    EXPECT_EQ(s.attempts, std::vector<Renderer>{c.renderer});
    EXPECT_EQ(s.lines, std::vector<std::string>{"рендерер: принудительно " + c.word + " (QX_RENDERER=" + c.word + ")"});
  }
}

}  // namespace
}  // namespace ostrel::gui::startup
