// What a messenger run leaves for later when it ends before its list does: the daily limit
// reached, the rest carried over by the retry control to the next day, to no one already reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "automation/send_press.h"
#include "core/fs_path.h"
#include "core/work_line.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/app/named_controls.h"
#include "support/files/temp_dir.h"
#include "ui/rules/run_controls.h"

namespace ostrel::test {
namespace {

using gui::automation::SendOutcome;

// Sent, unconfirmed, excluded, refused, sent: the limit of 3 is then reached (a message that
// may have gone counts) and the last is not reached. The retry takes the refused one and the
// one not reached, and the next day sends to those two only.
TEST(RunRest, TheRetryControlCarriesTheRestOverAndSendsToNoOneAlreadyReached) {
  TempDir dir;
  const std::vector<std::string> phones = {"9001112233", "9004445566", "9007778899",
                                           "9001234567", "9009876543", "9005554433"};
  const auto exclusions = dir.write("исключения.txt", phones[2] + "\n");
  AppFakes fakes(dir / "data");
  auto engines = std::make_shared<LoopEngines>();
  engines->dialogues.script[phones[1]] = {SendOutcome::unconfirmed(std::string(gui::automation::kSendNotConfirmed))};
  engines->dialogues.script[phones[3]] = {SendOutcome::invalid("номер не зарегистрирован")};
  auto app = app_over(fakes, engines);
  app->config.notify_on_finish = false;
  app->config.ban_warning_dismissed = true;
  app->config.daily_limit = 3;
  app->set_phones(phones);
  app->message = "Здравствуйте!";
  app->exclusions_enabled = true;
  app->exclusions_path = core::path_to_utf8(exclusions);

  app->request_start_broadcast(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  fakes.threads->run();
  app->pump(fakes.ui);
  ASSERT_FALSE(app->running);
  EXPECT_NE(std::find(app->journal.begin(), app->journal.end(),
                      "Достигнут дневной лимит 3 — остальное перенесите на завтра: кнопка «Повторить и дослать» в "
                      "строке состояния отправит только тем, кому не удалось отправить, и тем, до кого не дошла "
                      "очередь."),
            app->journal.end())
      << ::testing::PrintToString(app->journal);
  EXPECT_EQ(app->failed_phones, (std::vector<std::string>{phones[3], phones[5]}));
  EXPECT_EQ(gui::ui::statusbar::messenger_retry_text(app->failed_phones.size(), app->failed_phones_not_reached),
            "Повторить и дослать · 2");

  // The next day.
  engines->pace.set_local_time(core::LocalTime{2025, 6, 15, 9, 0, 0});
  fakes.clock->set(local_moment(2025, 6, 15, 9, 0, 0));
  const size_t first_run = engines->dialogues.calls.size();
  app->retry_failed(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  fakes.threads->run();
  app->pump(fakes.ui);
  const std::vector<std::string> retried(engines->dialogues.calls.begin() + static_cast<long>(first_run),
                                         engines->dialogues.calls.end());
  EXPECT_EQ(retried, (std::vector<std::string>{phones[3], phones[5]}));
  std::map<std::string, int> pressed;
  for (const std::string& phone : engines->dialogues.calls) ++pressed[phone];
  EXPECT_EQ(pressed, (std::map<std::string, int>{
                         {phones[0], 1}, {phones[1], 1}, {phones[3], 2}, {phones[4], 1}, {phones[5], 1}}));
}

// The line of work that cannot be saved at a run's end is told only where the run leaves a rest,
// naming the retry control under the words the status bar shows.
TEST(RunRest, ALineThatCannotBeSavedAtTheEndIsToldWithTheControlThatStands) {
  const std::vector<std::string> phones = {"9001112233", "9004445566", "9007778899", "9001234567"};
  const struct {
    const char* what;
    uint32_t limit;
    std::vector<std::string> refused;
    const char* control;  // the words the notice names, none when it is not told
  } cases[] = {
      {"the limit leaves two not reached", 2, {}, "Дослать остальным"},
      {"a refusal and the limit", 2, {phones[0]}, "Повторить и дослать"},
      {"a refusal only", 0, {phones[0]}, "Повторить неудачные"},
      {"everyone reached", 0, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::filesystem::path data = dir / "data";
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    for (const std::string& phone : c.refused)
      engines->dialogues.script[phone] = {SendOutcome::invalid("номер не зарегистрирован")};
    auto app = app_over(fakes, engines);
    app->config.notify_on_finish = false;
    app->config.ban_warning_dismissed = true;
    app->config.daily_limit = c.limit;
    app->set_phones(phones);
    app->message = "Здравствуйте!";
    app->request_start_broadcast(fakes.ui);
    ASSERT_FALSE(app->last_error) << *app->last_error;
    // The line's file gives way to a folder in its place: the end cannot write it.
    const std::filesystem::path line = core::work_line_path(data, false);
    std::filesystem::remove(line);
    std::filesystem::create_directories(line / "в пути");
    fakes.threads->run();
    app->pump(fakes.ui);
    ASSERT_FALSE(app->running);

    const auto told = std::find_if(app->journal.begin(), app->journal.end(), [](const std::string& l) {
      return l.starts_with("Не удалось сохранить, кому рассылка отправила");
    });
    EXPECT_EQ(told != app->journal.end(), c.control != nullptr) << ::testing::PrintToString(app->journal);
    if (c.control && told != app->journal.end()) {
      EXPECT_NE(told->find(std::string("«") + c.control + "»"), std::string::npos) << *told;
    }
    EXPECT_EQ(lines_naming_absent_controls(*app, false), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace ostrel::test
