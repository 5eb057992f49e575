// Wait-for-reply: after a sent message, wait for the recipient's answer and send the follow-up.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/page_helpers.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kCheckInterval = 3000ms;
constexpr auto kBeforeSend = 400ms;
constexpr auto kAfterTelegramSend = 700ms;

const SelectorList& incoming_of(const SelectorFile& selectors, core::MessengerKind messenger) {
  switch (messenger) {
    case core::MessengerKind::Max:
      return selectors.max_incoming;
    case core::MessengerKind::Telegram:
      return selectors.tg_incoming;
    case core::MessengerKind::WhatsApp:
      break;
  }
  return selectors.wa_incoming;
}

core::Result<SendPress> whatsapp_followup(WebDriverSession& session, const std::filesystem::path& data_folder,
                                          std::string_view text, core::Pacer& pacing) {
  auto first = session.find_element(Locator::css(R"(div[contenteditable="true"][data-tab="10"])"));
  auto second = session.find_element(Locator::css(R"(div[contenteditable="true"][role="textbox"])"));
  if (!first.ok() && !second.ok())
    return core::make_error(fmt::format("WhatsApp: поле ввода для ответа не найдено: {}", second.error().display()));
  const ElementRef box = first.ok() ? *first : *second;
  OSTREL_TRY_STATUS(insert_text_js(session, box, text));
  pacing.sleep_for(kBeforeSend);
  return click_send_button(session, data_folder, pacing);
}

core::Result<SendPress> telegram_followup(WebDriverSession& session, const SelectorFile& selectors,
                                          std::string_view text, core::Pacer& pacing) {
  std::optional<ElementRef> editor;
  for (const auto& selector : selectors.tg_editor) {
    auto found = session.find_element(Locator::css(selector));
    if (found.ok()) {
      editor = std::move(found).value();
      break;
    }
  }
  if (!editor) return core::make_error("Telegram: поле ввода не найдено");
  OSTREL_TRY_STATUS(insert_text_js(session, *editor, text));
  pacing.sleep_for(kBeforeSend);
  return telegram_send(session, selectors.tg_send, *editor, kAfterTelegramSend, pacing, "Telegram Enter: {}");
}

}  // namespace

bool wait_for_incoming(WebDriverSession& session, const SelectorList& incoming, const std::atomic<bool>& stop,
                       std::size_t base, std::uint64_t wait_secs, core::Pacer& pacing) {
  const std::uint64_t checks = std::max<std::uint64_t>(wait_secs / 3, 1);
  for (std::uint64_t i = 0; i < checks; ++i) {
    if (stop.load()) return false;
    pacing.sleep_for(kCheckInterval);
    if (count_incoming(session, incoming) > base) return true;
  }
  return false;
}

core::Result<SendPress> send_followup(WebDriverSession& session, const SelectorFile& selectors,
                                      const std::filesystem::path& data_folder, std::string_view text,
                                      core::MessengerKind messenger, core::Pacer& pacing) {
  switch (messenger) {
    case core::MessengerKind::Max:
      OSTREL_TRY_STATUS(type_max_message(session, data_folder, text));
      pacing.sleep_for(kBeforeSend);
      return click_max_send(session, data_folder, pacing);
    case core::MessengerKind::Telegram:
      return telegram_followup(session, selectors, text, pacing);
    case core::MessengerKind::WhatsApp:
      break;
  }
  return whatsapp_followup(session, data_folder, text, pacing);
}

std::string reply_dialogue(WebDriverSession& session, const BroadcastItem& item, core::MessengerKind messenger,
                           const SelectorFile& selectors, const std::filesystem::path& data_folder,
                           const std::atomic<bool>& stop, const JournalSink& journal, core::Pacer& pacing) {
  const SelectorList& incoming = incoming_of(selectors, messenger);
  const std::size_t base = count_incoming(session, incoming);
  const std::uint64_t minutes = item.wait_secs / 60;
  journal(fmt::format("⏳ Ждём ответа до {} мин: {}", minutes, item.phone));
  if (!wait_for_incoming(session, incoming, stop, base, item.wait_secs, pacing)) {
    journal(fmt::format("Нет ответа за {} мин: {}", minutes, item.phone));
    return fmt::format("Нет ответа за {} мин — сообщение не отправлено", minutes);
  }
  journal(fmt::format("💬 Ответ получен: {}", item.phone));
  auto sent = send_followup(session, selectors, data_folder, item.reply_text.value_or(""), messenger, pacing);
  if (!sent.ok()) {
    journal(fmt::format("Не удалось дослать сообщение {}: {}", item.phone, sent.error().display()));
    return fmt::format("Ответ получен, но сообщение не отправлено: {}", sent.error().display());
  }
  if (*sent == SendPress::Unconfirmed) {
    journal(fmt::format("Сообщение после ответа {}: {}", item.phone, kSendNotConfirmed));
    return fmt::format("Ответ получен — {}", kSendNotConfirmed);
  }
  journal(fmt::format("Отправлено сообщение после ответа: {}", item.phone));
  return "Ответ получен — сообщение отправлено";
}

namespace {

class ProductDialogues final : public MessengerDialogues {
 public:
  core::Result<SendOutcome> send_one(WebDriverSession& session, const BroadcastParams& params,
                                     const BroadcastItem& item, const std::filesystem::path& data_folder,
                                     const RunDependencies& env) override {
    switch (params.messenger) {
      case core::MessengerKind::Max:
        return send_one_max(session, params, item, data_folder, env);
      case core::MessengerKind::Telegram:
        return send_one_telegram(session, params, item, data_folder, env);
      case core::MessengerKind::WhatsApp:
        break;
    }
    return send_one_whatsapp(session, params, item, data_folder, env);
  }
  std::string reply(WebDriverSession& session, const BroadcastParams& params, const BroadcastItem& item,
                    const SelectorFile& selectors, const std::filesystem::path& data_folder,
                    const std::atomic<bool>& stop, const JournalSink& journal, const RunDependencies& env) override {
    return reply_dialogue(session, item, params.messenger, selectors, data_folder, stop, journal, env.pace());
  }
};

}  // namespace

MessengerDialogues& product_dialogues() {
  static ProductDialogues dialogues;
  return dialogues;
}

}  // namespace ostrel::gui::automation
