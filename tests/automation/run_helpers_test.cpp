// Plain helpers of the browser runs.
#include <gtest/gtest.h>

#include "core/file_io.h"
#include "core/pacer.h"
#include "core/send_window.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"

namespace ostrel::test {
namespace {

// For from < to the window is open from the hour "from" up to, but not including, "to". For from >
// to it wraps past midnight, open when hour ≥ from or hour < to; for example, 22–6 is open at 0
// and 5 and closed at 6. With from == to it is always open.
TEST(RunHelpersTest, SendWindowByLocalHour) {
  const struct {
    uint32_t from, to;
    int hour;
    bool open;
  } cases[] = {
      {9, 21, 9, true},  {9, 21, 20, true},  {9, 21, 21, false}, {9, 21, 8, false}, {22, 6, 23, true}, {22, 6, 5, true},
      {22, 6, 6, false}, {22, 6, 21, false}, {22, 6, 22, true},  {22, 6, 0, true},  {0, 24, 23, true}, {5, 5, 0, true},
  };
  for (const auto& c : cases) {
    FastPacing pacing;
    pacing.set_local_hour(c.hour);
    EXPECT_EQ(core::in_send_window(pacing, c.from, c.to), c.open) << c.from << "-" << c.to << " at " << c.hour;
  }
  for (int hour = 0; hour < 24; ++hour) {
    FastPacing pacing;
    pacing.set_local_hour(hour);
    EXPECT_TRUE(core::in_send_window(pacing, 8, 8)) << hour;
  }
}

// Every part is zero-padded to two digits, so 9:5:7 prints as "09:05:07".
TEST(RunHelpersTest, ClockTextHasTwoDigitsEach) {
  FastPacing pacing;
  pacing.set_local_time(core::LocalTime{2026, 12, 13, 9, 5, 7});
  EXPECT_EQ(core::now_hms(pacing), "09:05:07");
  pacing.set_local_time(core::LocalTime{2026, 12, 13, 23, 59, 59});
  EXPECT_EQ(core::now_hms(pacing), "23:59:59");
}

// Each call appends the line followed by '\n', creating the file on the first call.
TEST(RunHelpersTest, AppendsLinesAndCreatesOnlyTheFile) {
  TempDir dir;
  const auto file = dir / "Успешно_13_12_2026_22_30_.txt";
  ASSERT_TRUE(core::append_line(file, "09:05:07 , +7(912)345-67-89").ok());
  ASSERT_TRUE(core::append_line(file, "09:06:00 , @shop").ok());
  EXPECT_EQ(read_all(file), "09:05:07 , +7(912)345-67-89\n09:06:00 , @shop\n");

  // append_line does not create missing folders. It fails with the system's error text and leaves
  // no folder behind.
  const auto nowhere = dir / "Reject/Отказы.txt";
  auto failed = core::append_line(nowhere, "line");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display(), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "Reject"));
}

}  // namespace
}  // namespace ostrel::test
