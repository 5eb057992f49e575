// Writers killed (SIGKILL) at varied points: a reject list is always the old or the new whole
// list, and no send a writer reported as saved is missing from the ledger or the day's count.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/avito.h"
#include "core/avito_report.h"
#include "core/daily.h"
#include "core/file_io.h"
#include "core/report.h"
#include "core/send_tally.h"
#include "support/files/temp_dir.h"
#include "support/processes/forked_child.h"

namespace ostrel::test {
namespace {

constexpr int kKills = 30;
constexpr int kProgressWaitMs = 60'000;  // far beyond any write here; a hung child fails the test

// A child process that runs `work` with the write end of a pipe; killed by the destructor.
class Writer {
 public:
  explicit Writer(const std::function<void(int)>& work) : child_(work) {}
  bool started() const { return child_.started(); }

  // The next value the child reported; none when it reported nothing within the bound or ended.
  std::optional<uint32_t> next_report() {
    uint32_t value = 0;
    size_t got = 0;
    while (got < sizeof value) {
      const size_t n = child_.read_some(reinterpret_cast<char*>(&value) + got, sizeof value - got, kProgressWaitMs);
      if (n == 0) return std::nullopt;
      got += n;
    }
    return value;
  }

  void kill() { child_.kill(); }

 private:
  ForkedChild child_;
};

void report(int fd, uint32_t value) { (void)!::write(fd, &value, sizeof value); }

std::vector<core::DeliveryRecord> delivery_records(int count, char tag) {
  std::vector<core::DeliveryRecord> out;
  for (int i = 0; i < count; ++i) out.push_back({fmt::format("+7{}{:09}", tag, i), "", "", false});
  return out;
}

std::vector<core::AvitoRecord> avito_records(int count, char tag) {
  std::vector<core::AvitoRecord> out;
  for (int i = 0; i < count; ++i)
    out.push_back({fmt::format("/moskva/divany/item_{}_{}", tag, i), "", "кнопка «Написать» не найдена", "", false});
  return out;
}

struct RejectListCase {
  const char* name;
  // Writes the list of one of two versions (0 or 1) to the path.
  std::function<core::Status(const std::filesystem::path&, int)> write;
  friend void PrintTo(const RejectListCase& c, std::ostream* os) { *os << c.name; }
};

// Lists of hundreds of kilobytes: many 8 KiB pieces, so a kill mostly lands inside a write.
const std::vector<core::DeliveryRecord>& delivery_version(int v) {
  static const std::vector<core::DeliveryRecord> lists[2] = {delivery_records(9000, '1'), delivery_records(6000, '2')};
  return lists[v];
}
const std::vector<core::AvitoRecord>& avito_version(int v) {
  static const std::vector<core::AvitoRecord> lists[2] = {avito_records(3000, 'a'), avito_records(2000, 'b')};
  return lists[v];
}

class KilledRejectListWriter : public ::testing::TestWithParam<RejectListCase> {};

TEST_P(KilledRejectListWriter, LeavesTheOldOrTheNewWholeList) {
  const RejectListCase& c = GetParam();
  TempDir dir;
  const auto path = dir / "Отказы.txt";
  std::string versions[2];
  for (int v = 0; v < 2; ++v) {
    ASSERT_TRUE(c.write(path, v).ok());
    versions[v] = read_all(path);
  }
  ASSERT_NE(versions[0], versions[1]);

  for (int kill = 0; kill < kKills; ++kill) {
    // The child writes the two versions in turn and reports each finished write; it is killed
    // after a varied number of them, so mostly in the middle of the next.
    Writer writer([&](int fd) {
      for (uint32_t n = 1;; ++n) {
        if (!c.write(path, static_cast<int>(n % 2)).ok()) ::_exit(1);
        report(fd, n);
      }
    });
    ASSERT_TRUE(writer.started());
    for (int reports = 0; reports <= kill % 3; ++reports)
      ASSERT_TRUE(writer.next_report().has_value()) << "the writer reported no finished write";
    writer.kill();
    const std::string now = read_all(path);
    ASSERT_TRUE(now == versions[0] || now == versions[1])
        << "kill " << kill << " left a list of " << now.size() << " bytes (whole lists: " << versions[0].size()
        << " and " << versions[1].size() << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, KilledRejectListWriter,
                         ::testing::Values(RejectListCase{"Delivery",
                                                          [](const std::filesystem::path& p, int v) {
                                                            return core::write_reject_list(p, delivery_version(v));
                                                          }},
                                           RejectListCase{"Avito",
                                                          [](const std::filesystem::path& p, int v) {
                                                            return core::write_avito_reject_list(p, avito_version(v));
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends saved one by one as a run saves them: the seller's key, then the day's count. Each child
// goes on from the sends saved so far and is killed after a varied number of them; every send it
// reported is in the ledger and counted, and the count is never below the sends reported.
TEST(KilledSendTally, KeepsEverySendReportedAsSaved) {
  TempDir data;
  const auto ledger = core::contacted_ledger_path(data.path());
  const auto counter = data / std::string(core::kAvitoCounterFile);
  const std::string today = "2026-12-16";
  // A ledger of some size, so that each save writes many pieces.
  {
    core::ContactedLedger seed = core::ContactedLedger::load(ledger);
    for (int i = 0; i < 1000; ++i) seed.keys.insert(fmt::format("/user/earlier_seller_{}", i));
    ASSERT_TRUE(core::make_directories(ledger.parent_path()).ok());
    ASSERT_TRUE(seed.save().ok());
  }
  uint32_t reported = 0;  // sends the children reported as saved, over all of them
  for (int kill = 0; kill < kKills; ++kill) {
    const uint32_t from = reported;
    Writer writer([&](int fd) {
      for (uint32_t n = from;; ++n) {
        (void)core::remember_contacted(ledger, fmt::format("/user/Seller_{}/", n));
        (void)core::count_send(counter, today);
        report(fd, n + 1);
      }
    });
    ASSERT_TRUE(writer.started());
    for (int reports = 0; reports <= kill % 4; ++reports) {
      const auto saved = writer.next_report();
      ASSERT_TRUE(saved.has_value()) << "the writer reported no saved send";
      reported = *saved;
    }
    writer.kill();
    // Sends the child reported before the kill but not read yet: under load it runs ahead.
    while (const auto more = writer.next_report()) reported = *more;

    const core::ContactedLedger now = core::ContactedLedger::load(ledger);
    ASSERT_GE(now.keys.size(), 1000u + reported) << "kill " << kill << ": the ledger lost keys";
    for (uint32_t n = 0; n < reported; ++n)
      ASSERT_TRUE(now.contains(fmt::format("/user/seller_{}", n))) << "kill " << kill << ": seller " << n << " lost";
    // The send in progress at the kill may have been counted already and is counted again by
    // the next child, so the count may run ahead of the sends, never behind them.
    const uint32_t counted = core::DailyCounter::today_count(counter, today);
    ASSERT_GE(counted, reported) << "kill " << kill << ": the day's count lost sends";
    ASSERT_LE(counted, reported + static_cast<uint32_t>(kill) + 1) << "kill " << kill;
  }
}

}  // namespace
}  // namespace ostrel::test
