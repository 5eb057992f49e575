// A line of work on disk: written and read back as it was, each person's outcome a value; what a
// later run's word does to an earlier one; and a file that is not one refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_size_text.h"
#include "core/run_progress.h"
#include "core/work_line.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

using O = core::RecordOutcome;
using Lines = std::vector<std::string>;

// Every outcome is written once, so the round trip covers each. rest() gives the recipients of the
// Failed and NotReached people. not_to_write() gives the identities of those Delivered,
// MayHaveGone or Excluded, plus their differing recipient spellings when passed true. Repeat
// appears in neither list.
TEST(WorkLineFile, ALineReadsBackAsItWasWritten) {
  TempDir dir;
  core::WorkLine line;
  line.label = "Telegram";
  line.started = "14.06.2025 10:30";
  line.user_names = true;
  line.full_numbers = false;
  line.progress_lines = (dir / "Logs" / "Ход_рассылки_14_06_2025_10_30_.txt").string();
  line.runs = {{"14.06.2025 10:30", line.progress_lines}};
  line.people = {{"9001112233", "+7(900)111-22-33", O::Delivered}, {"@ivan", "Ivan", O::Failed},
                 {"9004445566", "9004445566", O::MayHaveGone},     {"9007778899", "9007778899", O::Excluded},
                 {"9001234567", "9001234567", O::Repeat},          {"9009876543", "9009876543", O::NotReached}};
  const auto path = core::work_line_path(dir.path(), false);
  ASSERT_TRUE(core::write_work_line(path, line).ok());
  const auto read = core::read_work_line(path);
  ASSERT_TRUE(read.ok()) << read.error().display();
  // Equality covers every field, so any field lost in writing or reading fails here.
  EXPECT_EQ(*read, line);
  EXPECT_EQ(read->rest(), (Lines{"Ivan", "9009876543"}));
  EXPECT_EQ(read->rest_not_reached(), 1u);
  EXPECT_EQ(read->not_to_write(), (Lines{"9001112233", "9004445566", "9007778899"}));
  EXPECT_EQ(read->not_to_write(true), (Lines{"9001112233", "+7(900)111-22-33", "9004445566", "9007778899"}));
}

// A person reached stays reached, one left out stays so unless reached, a repeat changes no one,
// and a failure or the end of a run is the latest run's word.
TEST(WorkLineFile, ALaterWordNeverUndoesAReach) {
  // Each row holds the outcome already known, the outcome a later run reports, and the one the
  // line must keep.
  const struct {
    O known, later, kept;
  } cases[] = {
      {O::Delivered, O::Failed, O::Delivered},       {O::Delivered, O::NotReached, O::Delivered},
      {O::MayHaveGone, O::Failed, O::MayHaveGone},   {O::MayHaveGone, O::Delivered, O::Delivered},
      {O::Delivered, O::MayHaveGone, O::Delivered},  {O::Excluded, O::NotReached, O::Excluded},
      {O::Excluded, O::MayHaveGone, O::MayHaveGone}, {O::NotReached, O::Delivered, O::Delivered},
      {O::Failed, O::NotReached, O::NotReached},     {O::NotReached, O::Failed, O::Failed},
      {O::NotReached, O::Repeat, O::NotReached},     {O::Failed, O::Excluded, O::Excluded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::outcome_code(c.known)) + " then " + std::string(core::outcome_code(c.later)));
    core::WorkLine line;
    // The first take sets the known outcome. The second brings a new spelling of the same identity
    // and a new person, who is appended, so the line holds two.
    line.take({{"9001112233", "9001112233", c.known}});
    line.take({{"9001112233", "+79001112233", c.later}, {"9004445566", "9004445566", O::NotReached}});
    ASSERT_EQ(line.people.size(), 2u);
    EXPECT_EQ(line.people[0].outcome, c.kept);
    EXPECT_EQ(line.people[0].recipient, "9001112233") << "the first spelling stays";
  }
}

// Each person is checked against its recipient under the line's own full-number mode; a line
// that kept none takes the mode its people fit, the setting's first.
TEST(WorkLineFile, APersonWhoIsNotItsRecipientIsDamage) {
  // kept is the mode the line stored and setting is the user's mode passed to the check. told is
  // the expected error, and taken is the mode the line holds after a passing check.
  const struct {
    const char* what;
    std::optional<bool> kept;
    bool setting;
    std::vector<core::WorkLinePerson> people;
    const char* told;  // empty: fits
    std::optional<bool> taken;
  } cases[] = {
      {"fits its own mode", false, true, {{"9001112233", "+7 900 111-22-33", O::Delivered}}, "", false},
      {"fits the other mode only",
       true,
       false,
       {{"9001112233", "+7 900 111-22-33", O::Delivered}},
       "получатель «+7 900 111-22-33» записан как «9001112233» — это другой получатель",
       true},
      {"no mode kept, the setting's fits",
       std::nullopt,
       false,
       {{"9001112233", "8 900 111 22 33", O::Failed}},
       "",
       false},
      {"no mode kept, only the other fits",
       std::nullopt,
       false,
       {{"89001112233", "8 900 111 22 33", O::Failed}},
       "",
       true},
      {"another person",
       std::nullopt,
       false,
       {{"9004445566", "9001112233", O::NotReached}},
       "получатель «9001112233» записан как «9004445566» — это другой получатель",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core::WorkLine line;
    line.full_numbers = c.kept;
    line.people = c.people;
    // The second argument is false for phone numbers; the mail line below passes true.
    const core::Status fits = core::check_line_people(line, false, c.setting);
    EXPECT_EQ(fits.ok() ? std::string() : fits.error().display(), c.told);
    // A passing check also fixes the mode. With none kept, 9001112233 fits 8 900 111 22 33 in the
    // setting's short mode. 89001112233 fits only the full one, so true is taken.
    if (fits.ok()) EXPECT_EQ(line.full_numbers, c.taken);
  }
  core::WorkLine mail;
  mail.people = {{"anna@example.com", "Anna@Example.com", O::Delivered},
                 {"boris@example.com", "b@example.com", O::Failed}};
  // Mail identities match their recipients regardless of letter case, so only the second person, a
  // different address, is refused.
  EXPECT_EQ(core::check_line_people(mail, true, false).error().display(),
            "получатель «b@example.com» записан как «boris@example.com» — это другой получатель");
}

TEST(WorkLineFile, AFileThatIsNoLineIsRefusedSayingWhy) {
  const struct {
    const char* what;
    std::string text;
    const char* told;
  } cases[] = {
      {"another file", "9001112233\n", "это не файл программы"},
      {"an outcome it does not know", "velisto-work-line 1\nperson\tsent\t9001112233\t9001112233\n",
       "строка 2 не читается"},
      {"a person without identity", "velisto-work-line 1\nperson\tfailed\t\t9001112233\n", "строка 2 не читается"},
      {"cut off mid-line", "velisto-work-line 1\nlabel\tWhatsApp\nperson\tfailed\t9001112233\t900",
       "файл оборван на середине строки"},
      {"a field it does not know", "velisto-work-line 1\ncolour\tred\n", "строка 2 не читается"},
  };
  // Each refusal names its cause: a missing header, an unknown outcome or field, an empty
  // identity, or text ending without a newline.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto read = core::read_work_line(dir.write("work_line_broadcast.txt", c.text));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().display(), c.told);
  }
  TempDir dir;
  // A file that does not exist is also refused.
  EXPECT_FALSE(core::read_work_line(dir / "нет.txt").ok());
  // Past the bound the file is not read at all (a sparse file: no disk is used).
  const fs::path huge = dir.write("work_line_email.txt", "velisto-work-line 1\n");
  // One byte past the bound is enough. The error names the bound in readable units, and the sparse
  // content is never read.
  fs::resize_file(huge, core::kMaxProgressBytes + 1);
  const auto read = core::read_work_line(huge);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().display(),
            "больше " + core::byte_size_text(core::kMaxProgressBytes) + " — это не файл программы");
}

}  // namespace
}  // namespace ostrel::test
