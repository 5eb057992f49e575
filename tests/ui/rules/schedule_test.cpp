// The delayed-start time reading, under a set clock in a zone with daylight-saving changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "support/app/app_fakes.h"
#include "ui/rules/schedule.h"

namespace ostrel::test {
namespace {

using gui::ui::clock_time_text;
using gui::ui::email::parse_hhmm;
using gui::ui::statusbar::parse_schedule;

// Berlin for the test's length: 2025-03-30 02:00-03:00 does not exist, 2025-10-26 02:00-03:00
// happens twice.
class BerlinTime : public ::testing::Test {
 protected:
  // The earlier TZ is kept before Berlin is set, so that TearDown can put the process's zone back.
  // tzset makes the C library read TZ again; without it, local-time conversions could still use
  // the old zone.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    // The earlier zone is restored, or TZ is removed if it was unset before, so later tests in the
    // same binary do not run on Berlin time.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at SetUp.
  std::optional<std::string> saved_;
};

TEST_F(BerlinTime, ReadsHoursAndMinutesOrNothing) {
  // Now is 08:00:15 on 14 June. So 9:05 is still ahead today, while 7:59 has passed and moves to
  // 15 June.
  const auto now = local_moment(2025, 6, 14, 8, 0, 15);
  struct Case {
    const char* text;
    std::optional<core::SystemTime> expected;
  };
  const auto today_905 = local_moment(2025, 6, 14, 9, 5);
  // Each text must get the same answer from both parsers. Signs, blanks (a no-break space too)
  // around either part and leading zeros are accepted. Refused are hours of 24 or more, minutes of
  // 60 or more, another separator, a seconds part, a missing part, a blank inside a number, a
  // double sign, letters and an hour count past 32 bits.
  const Case cases[] = {
      {"9:5", today_905},
      {"09:05", today_905},
      {"+9:+5", today_905},
      {" 9 : 05 ", today_905},
      {"\t09:\u00a005", today_905},
      {"7:59", local_moment(2025, 6, 15, 7, 59)},  // earlier today: tomorrow
      {"23:59", local_moment(2025, 6, 14, 23, 59)},
      {"0:0", local_moment(2025, 6, 15, 0, 0)},
      {"24:00", std::nullopt},
      {"12:60", std::nullopt},
      {"12.30", std::nullopt},
      {"12:30:00", std::nullopt},
      {"-1:30", std::nullopt},
      {":30", std::nullopt},
      {"12:", std::nullopt},
      {"", std::nullopt},
      {"1 2:30", std::nullopt},
      {"++1:30", std::nullopt},
      {"12:3a", std::nullopt},
      {"4294967296:00", std::nullopt},
      {"00000000000000000009:05", today_905},
  };
  for (const auto& c : cases) {
    // The quoted text names the failing case in the report.
    EXPECT_EQ(parse_schedule(c.text, now), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(parse_hhmm(c.text, now), c.expected) << '"' << c.text << '"';
  }
}

// A time equal to the current minute counts as already gone. At 10:30:00, and still at 10:30:59,
// "10:30" means tomorrow, while "10:31" is today.
TEST_F(BerlinTime, TheCurrentMinuteIsTomorrowTheNextIsToday) {
  const auto now = local_moment(2025, 6, 14, 10, 30, 0);
  EXPECT_EQ(parse_schedule("10:30", now), local_moment(2025, 6, 15, 10, 30));
  EXPECT_EQ(parse_schedule("10:30", now + std::chrono::seconds(59)), local_moment(2025, 6, 15, 10, 30));
  EXPECT_EQ(parse_schedule("10:31", now), local_moment(2025, 6, 14, 10, 31));
  // The parsed moment printed back as a clock time must give the typed text again.
  EXPECT_EQ(clock_time_text(*parse_schedule("10:31", now)), "10:31");
}

// On 30 March, 2:30 never happens, so it is refused. The minutes on either side, 1:59 and 3:00,
// still read as normal times on that day.
TEST_F(BerlinTime, SkippedAndRepeatedClockTimesGiveNothing) {
  const auto spring = local_moment(2025, 3, 30, 0, 30);
  EXPECT_EQ(parse_schedule("2:30", spring), std::nullopt);
  EXPECT_EQ(parse_schedule("1:59", spring), local_moment(2025, 3, 30, 1, 59));
  EXPECT_EQ(parse_schedule("3:00", spring), local_moment(2025, 3, 30, 3, 0));
  const auto autumn = local_moment(2025, 10, 26, 0, 30);
  // On 26 October, 2:15 happens twice, so neither parser picks one of the two.
  EXPECT_EQ(parse_schedule("2:15", autumn), std::nullopt);
  EXPECT_EQ(parse_hhmm("2:15", autumn), std::nullopt);
  EXPECT_EQ(parse_schedule("3:15", autumn), local_moment(2025, 10, 26, 3, 15));
  // "Tomorrow" is 24 hours on: the day after the change, one clock hour off.
  const auto before_spring = local_moment(2025, 3, 29, 12, 0);
  // 11:00 has passed at noon on 29 March, so the answer is 11:00 CET plus 24 hours. After the
  // change that is 12:00 CEST on the 30th, and the difference is still exactly 24 hours.
  EXPECT_EQ(*parse_schedule("11:00", before_spring) - local_moment(2025, 3, 29, 11, 0), std::chrono::hours(24));
}

}  // namespace
}  // namespace ostrel::test
