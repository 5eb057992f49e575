// Imports meet memory running out: every allocation past a size fails while a test asks for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/allocation_guard.h"
#include "core/email_list.h"
#include "core/import.h"
#include "core/template.h"
#include "support/files/temp_dir.h"
#include "support/files/workbook_writer.h"

namespace {

// Allocations larger than this fail; 0: none does.
std::atomic<size_t> g_fail_above{0};

}  // namespace

// Replaces the global operator new for the whole test binary. While g_fail_above is non-zero, any
// single request larger than it throws std::bad_alloc, so small allocations keep working and only
// big buffers fail. A zero-size request is served as one byte, so a null from malloc(0) is not
// taken for a failure.
void* operator new(size_t size) {
  const size_t limit = g_fail_above.load(std::memory_order_relaxed);
  if (limit != 0 && size > limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both deletes pair with the malloc above; the sized form ignores the size it is given.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace ostrel::core {
namespace {

// Allocations past `limit` fail while this lives.
class StarvedMemory {
 public:
  // Sets the shared limit on construction and puts it back to zero on destruction, so starvation
  // ends when the scope closes, even if the load throws. The limit is global, so it applies to
  // every thread meanwhile, and nesting two of these would lift it at the inner one's end.
  explicit StarvedMemory(size_t limit) { g_fail_above = limit; }
  ~StarvedMemory() { g_fail_above = 0; }
};

TEST(AllocationFailure, EveryImportGivesAnErrorNamingTheFile) {
  test::TempDir dir;
  std::string phones, emails;
  // 200,000 lines make each text file about three megabytes, so reading any of them needs an
  // allocation above the 512 KiB limit; the strings themselves are built before the limit is set.
  for (int i = 0; i < 200'000; ++i) {
    phones += "+7 900 " + std::to_string(1000000 + i) + "\n";
    emails += "user" + std::to_string(i) + "@example.ru\n";
  }
  const auto phones_txt = dir.write("номера.txt", phones);
  const auto emails_txt = dir.write("адреса.txt", emails);
  const auto emails_csv = dir.write("адреса.csv", "E-mail\n" + emails);
  std::vector<std::vector<test::BookCell>> rows;
  // 50,000 rows of phone, template text, number and name make the workbook large enough that each
  // workbook import must also allocate past the limit.
  for (int i = 0; i < 50'000; ++i) {
    rows.push_back(
        {std::string("7900") + std::to_string(1000000 + i), std::string("привет, {{4}}"), 1.0, std::string("Анна")});
  }
  const auto book = test::write_book(dir / "книга.xlsx", rows);

  struct Case {
    const char* what;
    std::filesystem::path path;
    std::function<std::optional<Error>()> load;
  };
  // Turns any result type into its error or nullopt, so every case fits one std::function
  // signature.
  const auto error_of = [](const auto& result) -> std::optional<Error> {
    if (result.ok()) return std::nullopt;
    return result.error();
  };
  const Case cases[] = {
      {"phone list", phones_txt, [&] { return error_of(load_phone_list_txt(phones_txt, false)); }},
      {"exclusions", phones_txt, [&] { return error_of(load_exclusions_file(phones_txt, false)); }},
      {"phones from a workbook", book, [&] { return error_of(load_phones_from_xlsx(book, false)); }},
      {"e-mail text list", emails_txt, [&] { return error_of(load_emails_auto(emails_txt)); }},
      {"e-mail CSV", emails_csv, [&] { return error_of(load_emails_auto(emails_csv)); }},
      {"e-mail workbook", book, [&] { return error_of(load_emails_auto(book)); }},
      {"template", book, [&] { return error_of(load_template_rows(book, false)); }},
      {"wait-for-reply template", book, [&] { return error_of(load_wait_reply_template(book, false)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Error> error;
    {
      // 512 << 10 is 524,288 bytes. The braces end the starvation before the assertions, which
      // allocate themselves.
      const StarvedMemory starved(512 << 10);
      error = c.load();
    }
    ASSERT_TRUE(error.has_value());
    // The shown text must be the out-of-memory message filled with the file's displayed path, for
    // every one of the eight loaders.
    EXPECT_EQ(error->display(), fmt::format(kOutOfMemoryReading, path_display(c.path)));
    // With memory back, the same file loads.
    EXPECT_FALSE(c.load().has_value());
  }
}

}  // namespace
}  // namespace ostrel::core
