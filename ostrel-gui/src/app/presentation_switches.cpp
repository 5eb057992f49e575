/*
 * Fills the application state with made-up recipients, messages and settings when named
 * environment variables are present, so screens can be shown in a set state.
 * apply_presentation_switches checks each switch in a fixed order and hands the demo and fill
 * cases to helpers that overwrite the phone list, statuses, message and progress counters. Sample
 * phones come from one row table through sample_phone, which the exported demo and fill generators
 * share with different settings.
 */
#include "app/presentation_switches.h"

#include <fmt/format.h>

#include <array>

#include "app/ostrel_app.h"

namespace ostrel::gui::app {
namespace {

struct SampleRow {
  unsigned area, base, third, fourth;
};

constexpr std::array<SampleRow, 8> kSampleRows = {{
    {912, 345, 67, 89},
    {925, 118, 42, 7},
    {903, 774, 15, 62},
    {916, 208, 93, 31},
    {999, 651, 28, 54},
    {926, 402, 76, 18},
    {915, 830, 49, 3},
    {960, 512, 34, 77},
}};

// The row cycles through the first `rows` table entries, and the middle group shifts by `step` per
// index, wrapped to three digits; with rows 8 and step 13, index 9 takes row 1 and (118 + 117) %
// 1000 = 235, giving "+7(925)235-42-07".
std::string sample_phone(size_t index, size_t rows, size_t step) {
  const SampleRow& row = kSampleRows[index % rows];
  return fmt::format("+7({}){:03}-{:02}-{:02}", row.area, (row.base + step * index) % 1000, row.third, row.fourth);
}

constexpr size_t kDemoPhones = 128;
constexpr size_t kDemoSent = 83;
constexpr size_t kFillPhones = 47;

constexpr const char* kSampleHost = "smtp.example.com";
constexpr const char* kSampleNoReply = "no-reply@example.com";
constexpr const char* kSampleAvitoUrl = "https://www.avito.ru/severnaya_osetiya/audio_i_video/televizory";

struct SamplePerson {
  const char* name;
  const char* city;
  const char* email;
};

constexpr std::array<SamplePerson, 4> kSamplePeople = {{
    {"Анна", "Москва", "anna@example.com"},
    {"Иван", "Казань", "ivan@example.com"},
    {"Ольга", "Санкт-Петербург", "olga@example.com"},
    {"Дмитрий", "Новосибирск", "dmitry@example.com"},
}};
constexpr size_t kDemoEmails = 64;

core::EmailRecipients demo_recipients() {
  core::EmailRecipients out;
  for (size_t i = 0; i < kDemoEmails; ++i) {
    const SamplePerson& person = kSamplePeople[i % kSamplePeople.size()];
    out.push_back(i < kSamplePeople.size() ? std::string(person.email) : fmt::format("client{}@example.com", i),
                  {{"имя", person.name}, {"город", person.city}});
  }
  return out;
}

void apply_demo(OstrelApp& app) {
  app.phones.clear();
  app.phone_status.clear();
  for (size_t i = 0; i < kDemoPhones; ++i) {
    app.phones.push_back(demo_sample_phone(i));
    // With 83 sent, indices 0 to 82 are Sent, index 83 is InProgress and 84 to 127 are Pending,
    // matching progress_current of 83 out of 128.
    app.phone_status.push_back(i < kDemoSent    ? RecipientStatus::Sent
                               : i == kDemoSent ? RecipientStatus::InProgress
                                                : RecipientStatus::Pending);
  }
  app.message =
      "Здравствуйте! 🎉 Мы открыли новую точку на Тверской — всем гостям до воскресенья скидка 20% по промокоду "
      "ЗОРВИК. Ждём вас! 🚀";
  app.progress_current = kDemoSent;
  app.progress_total = kDemoPhones;
  app.progress_sent = kDemoSent;
  app.progress_failed = 0;
  app.running = true;
  app.random_pause = true;
  app.driver_status = "Локальный chromedriver запущен (порт 9515)";
  app.set_emails(demo_recipients());
  app.email_subject = "🎉 {{имя}}, специальное предложение для вас";
  app.email_html =
      "<p>Здравствуйте, {{имя}}!</p>\n"
      "<p>Дарим скидку 20% на весь ассортимент до конца недели. Промокод <b>ZORVIK20</b>.</p>\n"
      "<p>Ждём вас в {{город}}!</p>";
  app.config.smtp_host = kSampleHost;
  app.config.smtp_from_email = kSampleNoReply;
}

void apply_fill(OstrelApp& app) {
  app.phones.clear();
  app.phone_status.clear();
  for (size_t i = 0; i < kFillPhones; ++i) {
    app.phones.push_back(fill_sample_phone(i));
    app.phone_status.push_back(RecipientStatus::Pending);
  }
  app.message =
      "Здравствуйте! 🎉 Мы открыли новую точку ZorvikCoffee на Тверской, 18. В честь открытия — до воскресенья "
      "скидка 25% на всё меню по промокоду ОТКРЫТИЕ. Будем рады видеть вас! ☕🚀";
  // Set outright because the fill switch is applied after the demo one, so with both on this
  // clears the running flag and counters the demo left.
  app.running = false;
  app.progress_current = 0;
  app.progress_total = 0;
  app.progress_sent = app.progress_failed = 0;
}

// Any value other than the two known names falls back to WhatsApp.
Messenger messenger_of(const std::string& value) {
  if (value == "max") return Messenger::Max;
  if (value == "telegram") return Messenger::Telegram;
  return Messenger::WhatsApp;
}

// Any unknown value falls back to the messengers section.
Section section_of(const std::string& value) {
  if (value == "email") return Section::Email;
  if (value == "websites") return Section::Websites;
  if (value == "autoresponder") return Section::Autoresponder;
  if (value == "settings") return Section::Settings;
  return Section::Messengers;
}

}  // namespace

// Demo numbers use only the first seven rows; index 9 takes row 2 and (774 + 63) % 1000 = 837,
// giving "+7(903)837-15-62".
std::string demo_sample_phone(size_t index) { return sample_phone(index, 7, 7); }

std::string fill_sample_phone(size_t index) { return sample_phone(index, 8, 13); }

void apply_presentation_switches(OstrelApp& app, const Environment& environment) {
  // A switch counts as on when the variable exists at all; its value is never looked at.
  const auto on = [&environment](const char* name) { return environment.get(name).has_value(); };
  if (on("QX_DEMO")) apply_demo(app);
  // Checked after the demo, so with both set the fill list and stopped state win.
  if (on("QX_FILL")) apply_fill(app);
  if (const auto value = environment.get("QX_MSG")) app.messenger = messenger_of(*value);
  if (on("QX_WAIT")) {
    app.use_template = true;
    app.wait_for_reply = true;
    app.template_path = "/Users/example/база_ожидание.xlsx";
  }
  if (on("QX_HELP")) app.show_wait_mode_help = true;
  if (on("QX_VARS")) app.show_variables_help = true;
  if (on("QX_BAN")) app.show_ban_warning = true;
  if (on("QX_SMTP")) {
    app.show_smtp_settings = true;
    app.config.smtp_username = kSampleNoReply;
  }
  if (on("QX_AVITO")) {
    app.section = Section::Websites;
    app.avito_url = kSampleAvitoUrl;
    app.avito_message = "{Здравствуйте|Добрый день}! Ваше объявление ещё актуально?";
  }
  // Checked last, so it overrides the section QX_AVITO picks.
  if (const auto value = environment.get("QX_SECTION")) app.section = section_of(*value);
}

}  // namespace ostrel::gui::app
