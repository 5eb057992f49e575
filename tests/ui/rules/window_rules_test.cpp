// What the dialog windows compute without drawing: journal line colours, window sizes, the
// SMTP presets and encryption choice, the info texts, and re-reading a file only on change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/files/temp_dir.h"
#include "ui/rules/dialog_sizes.h"
#include "ui/rules/file_snapshot.h"
#include "ui/rules/info_texts.h"
#include "ui/rules/journal_tone.h"
#include "ui/rules/smtp_presets.h"

namespace ostrel::gui::ui::rules {
namespace {

// The order of the checks decides the tone. "[3/10] … ошибка отправки" is a Failure even though a
// "[n/m]" line is otherwise a Heading. "Отказ" marks a failure here only at the line's start: the
// "✗ Отказ" line and the lower-case one stay Plain.
TEST(JournalTone, FirstMatchingRuleWins) {
  using T = JournalTone;
  const struct {
    const char* line;
    JournalTone tone;
  } cases[] = {
      {"Отказ 79001234567: нет WhatsApp", T::Failure},
      {"Ошибка сети", T::Failure},
      {"соединение: ошибка чтения", T::Failure},
      {"Не удалось запустить WebDriver: нет", T::Failure},
      {"[3/10] 79001234567 ошибка отправки", T::Failure},
      {"Отправлено 79001234567", T::Success},
      {"письмо доставлено", T::Success},
      {"✓ Отправлено anna@example.com", T::Success},
      {"Проверка OK (без отправки): 79001234567", T::Success},
      {"[1/2] 79001234567", T::Heading},
      {"▶ Запуск рассылки…", T::Heading},
      {"✗ Отказ anna@example.com — 550 mailbox", T::Plain},
      {"Пауза 5 сек", T::Plain},
      {"отказ в нижнем регистре", T::Plain},
      {"", T::Plain},
  };
  for (const auto& c : cases) EXPECT_EQ(journal_tone(c.line), c.tone) << c.line;
}

TEST(DialogSizes, ClampToTheirRanges) {
  // Each window size is computed from the parent's width and height and then clamped. For the
  // journal, 1400x1000 reaches the largest size, 640x560, and 480x380 falls to the smallest,
  // 360x280.
  EXPECT_EQ(journal_window_size(800, 600), (DialogSize{640, 470}));
  EXPECT_EQ(journal_window_size(1400, 1000), (DialogSize{640, 560}));
  EXPECT_EQ(journal_window_size(480, 380), (DialogSize{360, 280}));
  EXPECT_EQ(error_window_size(800, 600), (DialogSize{640, 460}));
  EXPECT_EQ(error_window_size(400, 300), (DialogSize{380, 280}));
  EXPECT_EQ(all_recipients_window_size(1400, 1000), (DialogSize{560, 540}));
  EXPECT_EQ(history_window_size(600), (DialogSize{560, 450}));
  EXPECT_EQ(smtp_window_size(500), (DialogSize{440, 400}));
  EXPECT_EQ(smtp_window_size(2000), (DialogSize{440, 640}));
  EXPECT_EQ(all_emails_window_size(300), (DialogSize{460, 300}));
  // At 470 the panel gets 470 minus 150, which is 320. At 250 it would get 100, but the result is
  // raised to 120.
  EXPECT_EQ(inner_panel_height(470, 150), 320);
  EXPECT_EQ(inner_panel_height(250, 150), 120);
}

TEST(SmtpPresets, FillHostPortAndEncryption) {
  const auto presets = smtp_presets();
  // The size is asserted first so that expected[i] is never read past its four rows. The loop
  // compares by index, so the order of the presets is part of what is checked.
  ASSERT_EQ(presets.size(), 4u);
  const struct {
    const char* label;
    const char* host;
    uint16_t port;
    const char* encryption;
  } expected[] = {
      {"Gmail", "smtp.gmail.com", 587, "starttls"},
      {"Яндекс", "smtp.yandex.ru", 465, "ssl"},
      {"Mail.ru", "smtp.mail.ru", 465, "ssl"},
      {"REG.RU", "mail.hosting.reg.ru", 587, "starttls"},
  };
  for (size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(presets[i].label, expected[i].label);
    EXPECT_EQ(presets[i].host, expected[i].host);
    EXPECT_EQ(presets[i].port, expected[i].port);
    EXPECT_EQ(presets[i].encryption, expected[i].encryption);
  }
}

// The index selects a segment in kEncryptionValues. Only the exact lower-case "ssl" and "none"
// move it off 0; "SSL", "tls" and the empty text all fall back to starttls.
TEST(SmtpPresets, EncryptionSegmentFollowsTheStoredValue) {
  EXPECT_EQ(encryption_index("none"), 2u);
  EXPECT_EQ(encryption_index("ssl"), 1u);
  EXPECT_EQ(encryption_index("starttls"), 0u);
  EXPECT_EQ(encryption_index("SSL"), 0u);
  EXPECT_EQ(encryption_index("tls"), 0u);
  EXPECT_EQ(encryption_index(""), 0u);
  EXPECT_EQ(kEncryptionValues[0], "starttls");
  EXPECT_EQ(kEncryptionValues[1], "ssl");
  EXPECT_EQ(kEncryptionValues[2], "none");
}

// The word form follows Russian counting. A count ending in 1 (21, 1001) takes "строка" and one
// ending in 2 to 4 takes "строки". Teens such as 11 and 12, 111, and every other count take
// "строк".
TEST(InfoTexts, JournalSubtitleTakesTheWordFormOfItsCount) {
  const struct {
    size_t lines;
    const char* text;
  } cases[] = {{0, "0 строк"},    {1, "1 строка"},    {2, "2 строки"},    {4, "4 строки"},
               {5, "5 строк"},    {11, "11 строк"},   {12, "12 строк"},   {21, "21 строка"},
               {22, "22 строки"}, {111, "111 строк"}, {800, "800 строк"}, {1001, "1001 строка"}};
  for (const auto& c : cases) EXPECT_EQ(journal_subtitle(c.lines), c.text) << c.lines;
  EXPECT_EQ(history_counts(8, 10, 2), "8 из 10 · ошибок 2");
}

TEST(FileSnapshot, ReadsAgainOnlyWhenTheFileChanged) {
  test::TempDir dir;
  const auto path = dir.path() / "history.json";
  int reads = 0;
  FileSnapshot<std::string> snapshot;
  // Each call of the reader is counted, so the test can tell a reread from a cached value. A
  // missing file yields an empty string.
  const auto read = [&] {
    ++reads;
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(snapshot.get(path, read), "");
  EXPECT_EQ(snapshot.get(path, read), "");
  // A file missing at both calls is read only on the first one.
  EXPECT_EQ(reads, 1);  // missing both times
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next get.
  std::ofstream(path) << "[1]";
  EXPECT_EQ(snapshot.get(path, read), "[1]");
  EXPECT_EQ(snapshot.get(path, read), "[1]");
  EXPECT_EQ(reads, 2);
  std::ofstream(path) << "[1, 2]";
  EXPECT_EQ(snapshot.get(path, read), "[1, 2]");
  EXPECT_EQ(reads, 3);
  // Removing the file counts as a change too: the file is read once more and gives an empty
  // string.
  std::filesystem::remove(path);
  EXPECT_EQ(snapshot.get(path, read), "");
  EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace ostrel::gui::ui::rules
