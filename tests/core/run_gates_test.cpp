// The run gates' one policy for a success or reject line that cannot be written, in every kind
// of run: the line is told in the journal right after the item's own line, and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "support/runs/avito_run.h"
#include "support/runs/broadcast_run.h"
#include "support/runs/email_run.h"

namespace ostrel::test {
namespace {

// What one run did whose "Reports" and "Reject" folders are taken by files.
struct Ran {
  bool ok = false;
  std::string error;
  std::vector<bool> sent;  // of each record, in order
  std::vector<std::string> journal;
  std::filesystem::path data;
};

template <class Records>
std::vector<bool> sent_of(const Records& records) {
  std::vector<bool> out;
  for (const auto& r : records) out.push_back(r.sent);
  return out;
}

void block_folders(const std::filesystem::path& data) {
  ASSERT_TRUE(core::write_file_atomic(data / "Reports", "not a folder").ok());
  ASSERT_TRUE(core::write_file_atomic(data / "Reject", "not a folder").ok());
}

Ran broadcast() {
  broadcast_run::LoopRun run;
  block_folders(run.data.path());
  run.params.items = {broadcast_run::item("79000000001"), broadcast_run::item("79000000002")};
  run.dialogues.script["79000000002"] = {broadcast_run::SendOutcome::invalid("нет")};
  const auto r = run.go();
  return {r.ok(), r.ok() ? "" : r.error().full(), sent_of(r.records), run.journal.lines, run.data.path()};
}

Ran avito() {
  avito_run::LoopRun run;
  block_folders(run.data.path());
  avito_run::Card failing = avito_run::seller("b", 2);
  failing.button = false;
  run.site.pages = {{failing, avito_run::seller("a", 1)}};
  const auto r = run.go();
  return {r.ok(), r.ok() ? "" : r.error().full(), sent_of(r.records), run.journal.lines, run.data.path()};
}

Ran email() {
  email_run::Harness h;
  block_folders(h.dir.path());
  h.letters({"a@example.org", "bad-address"});
  const auto r = h.run();
  return {r.ok(), r.ok() ? "" : r.error().full(), r.ok() ? sent_of(*r) : std::vector<bool>{}, h.trace, h.dir.path()};
}

TEST(RunGates, ALineThatCannotBeWrittenIsReportedInEveryKindOfRun) {
  const std::string refusal = "некорректный адрес получателя: нет символа «@» в адресе «bad-address»";
  const struct {
    const char* kind;
    std::function<Ran()> run;
    std::vector<bool> sent;
    // The journal line of an item, and the file (in the data folder) its line was meant for.
    std::vector<std::pair<std::string, std::string>> reported;
  } cases[] = {
      {"broadcast",
       broadcast,
       {true, false},
       {{"Отправлено: 79000000001", "Reports/Успешно_13_12_2026_22_30_.txt"},
        {"Отказ 79000000002: нет", "Reject/Отказы_13_12_2026_22_30_.txt"}}},
      {"Avito", avito, {false, true}, {{"[1/1] пишем продавцу…", "Reject/Отказы_avito_15_12_2026_09_05_.txt"}}},
      {"e-mail campaign",
       email,
       {true, false},
       {{"0:2 ✓ Отправлено a@example.org", "Reports/Email_Успешно_09_12_2025_14_05_.txt"},
        {"1:3 ✗ Отказ bad-address — " + refusal, "Reject/Email_Отказы_09_12_2025_14_05_.txt"}}},
  };
  const std::string not_written = "Не удалось записать строку в файл ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Ran ran = c.run();
    ASSERT_TRUE(ran.ok) << ran.error;
    EXPECT_EQ(ran.sent, c.sent);
    for (const auto& [item_line, file] : c.reported) {
      const auto at = std::find(ran.journal.begin(), ran.journal.end(), item_line);
      ASSERT_NE(at, ran.journal.end()) << item_line;
      ASSERT_NE(at + 1, ran.journal.end()) << "nothing after " << item_line;
      EXPECT_TRUE(at[1].starts_with(
          not_written + core::path_display((ran.data / core::path_from_utf8(file)).make_preferred()) + ": "))
          << at[1];
    }
    EXPECT_EQ(std::count_if(ran.journal.begin(), ran.journal.end(),
                            [&](const std::string& line) { return line.starts_with(not_written); }),
              static_cast<std::ptrdiff_t>(c.reported.size()));
  }
}

}  // namespace
}  // namespace ostrel::test
