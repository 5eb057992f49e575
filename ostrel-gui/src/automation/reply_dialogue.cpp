// Wait-for-reply: after a sent message, wait for the recipient's answer and send the follow-up.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/page_input.h"
#include "automation/page_lookups.h"
#include "automation/send_buttons.h"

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

core::Result<SendPress> whatsapp_followup(WebDriverSession& session, const SelectorFile& selectors,
                                          std::string_view text, core::Pacer& pacing) {
  const auto box = find_first_any(session, kWhatsAppComposeBoxes);
  if (!box.ok())
    return core::make_error(fmt::format("WhatsApp: поле ввода для ответа не найдено: {}", box.error().display()));
  OSTREL_TRY_STATUS(insert_text_js(session, *box, text));
  pacing.sleep_for(kBeforeSend);
  return click_send_button(session, selectors, pacing);
}

core::Result<SendPress> telegram_followup(WebDriverSession& session, const SelectorFile& selectors,
                                          std::string_view text, core::Pacer& pacing) {
  const auto editor = find_first_any(session, selectors.tg_editor);
  if (!editor.ok()) return core::make_error("Telegram: поле ввода не найдено");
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

core::Result<SendPress> send_followup(WebDriverSession& session, const SelectorFile& selectors, std::string_view text,
                                      core::MessengerKind messenger, core::Pacer& pacing) {
  switch (messenger) {
    case core::MessengerKind::Max:
      OSTREL_TRY_STATUS(type_max_message(session, selectors, text));
      pacing.sleep_for(kBeforeSend);
      return click_max_send(session, selectors, pacing);
    case core::MessengerKind::Telegram:
      return telegram_followup(session, selectors, text, pacing);
    case core::MessengerKind::WhatsApp:
      break;
  }
  return whatsapp_followup(session, selectors, text, pacing);
}

std::string reply_dialogue(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run) {
  const core::MessengerKind messenger = run.params.messenger;
  const SelectorFile& selectors = run.selectors;
  const JournalSink& journal = run.context.journal;
  core::Pacer& pacing = run.pacing();
  const SelectorList& incoming = incoming_of(selectors, messenger);
  const std::size_t base = count_incoming(session, incoming);
  const std::uint64_t minutes = item.wait_secs / 60;
  journal(fmt::format("⏳ Ждём ответа до {} мин: {}", minutes, item.phone));
  if (!wait_for_incoming(session, incoming, run.context.stop, base, item.wait_secs, pacing)) {
    journal(fmt::format("Нет ответа за {} мин: {}", minutes, item.phone));
    return fmt::format("Нет ответа за {} мин — сообщение не отправлено", minutes);
  }
  journal(fmt::format("💬 Ответ получен: {}", item.phone));
  auto sent = send_followup(session, selectors, item.reply_text.value_or(""), messenger, pacing);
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
  core::Result<SendOutcome> send_one(WebDriverSession& session, const BroadcastItem& item,
                                     const BroadcastRun& run) override {
    switch (run.params.messenger) {
      case core::MessengerKind::Max:
        return send_one_max(session, item, run);
      case core::MessengerKind::Telegram:
        return send_one_telegram(session, item, run);
      case core::MessengerKind::WhatsApp:
        break;
    }
    return send_one_whatsapp(session, item, run);
  }
  std::string reply(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run) override {
    return reply_dialogue(session, item, run);
  }
};

}  // namespace

MessengerDialogues& product_dialogues() {
  static ProductDialogues dialogues;
  return dialogues;
}

}  // namespace ostrel::gui::automation
