// The built program on a private Xvfb display: the window, what it shows, and the start-up
// lines of Logs/gui.log for each renderer and for the fallback and failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/config.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/processes/gui_process.h"
#include "support/ui/png_pixels.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Velisto";
constexpr const char* kNoVulkan = "/nonexistent/vulkan_icd.json";

std::vector<std::string> log_lines(const fs::path& data_dir, bool with_warnings = false) {
  std::vector<std::string> out;
  std::istringstream in(read_all(data_dir / "Logs" / "gui.log"));
  for (std::string line; std::getline(in, line);) {
    const auto close = line.find("] ");
    std::string text = close == std::string::npos ? line : line.substr(close + 2);
    if (!with_warnings && text.starts_with("WARN [")) continue;
    out.push_back(std::move(text));
  }
  return out;
}

// The installed program copied into a fresh folder: that folder is its data folder.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    exe_ = dir_ / "velisto";
    fs::copy_file(::ostrel::test::build_paths::velisto_exe(), exe_);
    fs::create_directories(dir_ / "home");
  }

  Environment env(const Environment& extra) const {
    Environment e = base_environment();
    e["DISPLAY"] = display_.name();
    e["HOME"] = (dir_ / "home").string();
    // Under AddressSanitizer the graphics drivers' own leftovers at exit are not ours to judge.
    e["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const auto& [k, v] : extra) e[k] = v;
    return e;
  }

  Finished probe(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {::ostrel::test::build_paths::window_probe_exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env({}));
  }

  // The window's pixels once the page has been drawn at that size.
  Pixels screenshot(int width = 1060, int height = 820) const {
    const fs::path png = dir_ / "shot.png";
    Pixels px;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (probe({"shot", kTitle, png.string()}).status == 0) {
        if (auto loaded = load_png(png)) {
          px = std::move(*loaded);
          const int page = px.count(
              [](const unsigned char* p) { return near(p, 0xF4, 0xF6, 0xFA, 2) || near(p, 0xFF, 0xFF, 0xFF, 0); });
          if (px.width == width && px.height == height && page > px.width * px.height / 2) return px;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    return px;
  }

  // The shell: the logo, the selected sidebar row, dark titles and grey control texts.
  static void expect_page(const Pixels& px, int width, int height) {
    ASSERT_EQ(px.width, width);
    ASSERT_EQ(px.height, height);
    EXPECT_GT(px.count([](const unsigned char* p) { return p[2] > 200 && p[0] < 90 && p[1] > 60 && p[1] < 140; }), 200);
    EXPECT_GT(px.count([](const unsigned char* p) { return near(p, 0xEA, 0xF1, 0xFC, 1); }), 4000);
    EXPECT_GT(px.count([](const unsigned char* p) { return near(p, 0x16, 0x23, 0x3A, 30); }), 50);
    EXPECT_GT(px.count([](const unsigned char* p) { return near(p, 0x5B, 0x66, 0x75, 24); }), 100);
  }

  // Starts the program, checks the open window and closes it as a window manager would.
  void open_check_and_close(const Environment& extra) {
    const pid_t pid = spawn_process({exe_.string()}, env(extra), dir_.path());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(probe({"wait", kTitle, "30000"}).status, 0) << "no window";

    const Finished info = probe({"info", kTitle});
    EXPECT_NE(info.out.find("title=Velisto\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("size=1060x820\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("min_size=900x640\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("icon=128x128\n"), std::string::npos) << info.out;

    expect_page(screenshot(), 1060, 820);
    // A resized window is drawn again at its new size (Vulkan rebuilds its swapchain).
    ASSERT_EQ(probe({"resize", kTitle, "980", "700"}).status, 0);
    expect_page(screenshot(980, 700), 980, 700);

    EXPECT_EQ(probe({"close", kTitle}).status, 0);
    EXPECT_EQ(wait_process(pid, 30s), 0);
  }

  // Starts the program where no window can open and returns its exit status.
  std::optional<int> run_failing(const Environment& extra) {
    const pid_t pid = spawn_process({exe_.string()}, env(extra), dir_.path());
    return wait_process(pid, 60s);
  }

  std::vector<std::string> start_of_log() const {
    return {"--- запуск ---", "версия 0.1.0, ОС linux, exe Some(\"" + exe_.string() + "\")"};
  }

  XvfbDisplay display_;
  TempDir dir_;
  fs::path exe_;
};

TEST_F(Window, OpenGlFirst) {
  open_check_and_close({});
  auto expected = start_of_log();
  expected.push_back("рендерер: пробую opengl (OpenGL)…");
  EXPECT_EQ(log_lines(dir_.path()), expected);
}

TEST_F(Window, VulkanWhenForced) {
  open_check_and_close({{"QX_RENDERER", "vulkan"}});
  auto expected = start_of_log();
  expected.push_back("рендерер: принудительно vulkan (QX_RENDERER=vulkan)");
  EXPECT_EQ(log_lines(dir_.path()), expected);
}

TEST_F(Window, VulkanAfterOpenGlFails) {
  open_check_and_close({{"MESA_GL_VERSION_OVERRIDE", "3.0"}});
  const auto lines = log_lines(dir_.path());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "рендерер: пробую opengl (OpenGL)…");
  EXPECT_TRUE(lines[3].starts_with("opengl не запустился: не удалось создать окно OpenGL 3.3: ")) << lines[3];
  EXPECT_TRUE(lines[3].ends_with(" — переключаюсь на vulkan (DirectX 12/Vulkan/Metal)…")) << lines[3];
  EXPECT_EQ(lines[4], "vulkan: окно создано успешно.");
  // GLFW's own report reached the log as a library warning.
  const auto all = log_lines(dir_.path(), true);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                          [](const std::string& l) { return l.starts_with("WARN [ostrel_gui::window] GLFW "); }));
}

TEST_F(Window, FailuresEndTheProgramWithTheirLines) {
  struct Case {
    const char* name;
    Environment env;
    std::vector<std::string> tail;  // the last lines, each a prefix
  };
  const Case cases[] = {
      {"both renderers fail",
       {{"MESA_GL_VERSION_OVERRIDE", "3.0"}, {"VK_ICD_FILENAMES", kNoVulkan}},
       {"рендерер: пробую opengl (OpenGL)…", "opengl не запустился: ", "vulkan тоже не запустился: Vulkan"}},
      {"forced vulkan fails",
       {{"QX_RENDERER", "vulkan"}, {"VK_ICD_FILENAMES", kNoVulkan}},
       {"рендерер: принудительно vulkan (QX_RENDERER=vulkan)"}},
      {"forced opengl fails",
       {{"QX_RENDERER", "opengl"}, {"MESA_GL_VERSION_OVERRIDE", "3.0"}},
       {"рендерер: принудительно opengl (QX_RENDERER=opengl)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "Logs");
    EXPECT_EQ(run_failing(c.env), 1);
    const auto lines = log_lines(dir_.path());
    ASSERT_EQ(lines.size(), 2 + c.tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), start_of_log());
    for (size_t i = 0; i < c.tail.size(); ++i) EXPECT_TRUE(lines[2 + i].starts_with(c.tail[i])) << lines[2 + i];
  }
}

TEST_F(Window, TheFirstStartPreparesTheDataFolderAndABrokenConfigStaysAsItIs) {
  const fs::path config = dir_ / "config.toml";
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken config.toml" : "no config.toml");
    if (broken) write_file(config, "country_code = = 7\n");
    const pid_t pid = spawn_process({exe_.string()}, env({}), dir_.path());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(probe({"wait", kTitle, "30000"}).status, 0) << "no window";
    for (const char* sub : {"Reports", "Reject", "Logs", "Templates", "Avito"})
      EXPECT_TRUE(fs::is_directory(dir_ / sub)) << sub;
    if (broken) {
      EXPECT_EQ(read_all(config), "country_code = = 7\n");
    } else {
      auto written = core::AppConfig::load_from_file(config);
      ASSERT_TRUE(written.ok());
      EXPECT_EQ(*written, core::AppConfig::defaults());
    }
    EXPECT_EQ(probe({"close", kTitle}).status, 0);
    EXPECT_EQ(wait_process(pid, 30s), 0);
  }
}

TEST_F(Window, ADataFolderThatCannotBeWrittenStillRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  // The folder stays root's: the unprivileged user can run the program but not write there.
  fs::permissions(dir_.path(), fs::perms(0755));
  const pid_t pid = spawn_process({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe_.string()},
                                  env({{"HOME", "/nonexistent"}}), dir_.path());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(probe({"wait", kTitle, "30000"}).status, 0) << "no window";
  EXPECT_EQ(probe({"close", kTitle}).status, 0);
  EXPECT_EQ(wait_process(pid, 30s), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Logs"));
}

TEST_F(Window, ASecondStartOnTheSameDataFolderSaysSoAndLeavesTheFirstRunning) {
  const pid_t first = spawn_process({exe_.string()}, env({}), dir_.path());
  ASSERT_GT(first, 0);
  ASSERT_EQ(probe({"wait", kTitle, "30000"}).status, 0) << "no window";
  // A double click on the icon: the same program, the same folder.
  const pid_t second = spawn_process({exe_.string()}, env({}), dir_.path());
  ASSERT_GT(second, 0);
  EXPECT_EQ(wait_process(second, 60s), 0) << "the second start did not end by itself";
  const std::vector<std::string> lines = log_lines(dir_.path());
  const std::string told = "Velisto уже запущен с папкой данных " + dir_.path().string() +
                           ". Второе окно не открывается: две копии сбили бы дневной лимит и могли бы написать одним и "
                           "тем же людям дважды.";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << read_all(dir_ / "Logs" / "gui.log");
  // The first one still runs and closes as usual.
  ASSERT_EQ(probe({"info", kTitle}).status, 0);
  EXPECT_EQ(probe({"close", kTitle}).status, 0);
  EXPECT_EQ(wait_process(first, 30s), 0);
  // Closed, the folder is free for the next start.
  const pid_t third = spawn_process({exe_.string()}, env({}), dir_.path());
  ASSERT_GT(third, 0);
  ASSERT_EQ(probe({"wait", kTitle, "30000"}).status, 0) << "no window after the first one closed";
  EXPECT_EQ(probe({"close", kTitle}).status, 0);
  EXPECT_EQ(wait_process(third, 30s), 0);
}

}  // namespace
}  // namespace ostrel::test
