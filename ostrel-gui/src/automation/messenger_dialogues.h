// What the broadcast does in the messenger's page for one recipient: open the chat, tell a
// number without an account, send (with the WhatsApp image), and wait for an answer to send
// the follow-up. The routines never read the stop or pause flags (the reply wait reads stop)
// and wait only through core::Pacer.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "automation/broadcast_run.h"
#include "automation/run_params.h"
#include "automation/selectors.h"
#include "automation/send_outcome.h"
#include "automation/send_press.h"
#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// One attempt for one recipient. An error (the chat page could not be opened) ends the run.
core::Result<SendOutcome> send_one_whatsapp(WebDriverSession& session, const BroadcastItem& item,
                                            const BroadcastRun& run);
core::Result<SendOutcome> send_one_max(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run);
core::Result<SendOutcome> send_one_telegram(WebDriverSession& session, const BroadcastItem& item,
                                            const BroadcastRun& run);

// WhatsApp: waits until the chat shows a compose box or footer.
core::Status wait_compose_ready(WebDriverSession& session, core::Pacer& pacing);
// WhatsApp: sends the image with the caption in the open chat.
// An error means nothing was sent.
core::Result<SendPress> attach_and_send_image(WebDriverSession& session, const SelectorFile& selectors,
                                              const std::filesystem::path& image, std::string_view caption,
                                              core::Pacer& pacing);

// Max: opens the chat of `query` through the contact search.
core::Status max_open_chat_via_search(WebDriverSession& session, const SelectorFile& selectors, std::string_view query,
                                      core::Pacer& pacing);
// Max: waits until the chat shows its editor.
core::Status wait_max_compose_ready(WebDriverSession& session, const SelectorFile& selectors, core::Pacer& pacing);
// Max: writes `text` into the editor (max_editor); does not wait for it.
core::Status type_max_message(WebDriverSession& session, const SelectorFile& selectors, std::string_view text);

// Telegram: clicks the first tg_send button that takes the click, else presses Enter in the
// editor (its failure is `enter_error` with the driver's text); then sleeps `after`. An error
// means nothing was sent.
core::Result<SendPress> telegram_send(WebDriverSession& session, const SelectorList& tg_send, const ElementRef& editor,
                                      std::chrono::milliseconds after, core::Pacer& pacing,
                                      std::string_view enter_error);

// Polls the chat's incoming-message count every 3 s, wait_secs / 3 times (at least once);
// true when it rose above `base`, false when the checks ran out or stop was raised.
bool wait_for_incoming(WebDriverSession& session, const SelectorList& incoming, const std::atomic<bool>& stop,
                       std::size_t base, std::uint64_t wait_secs, core::Pacer& pacing);

// Types and sends the follow-up in the open chat. An error means nothing was sent.
core::Result<SendPress> send_followup(WebDriverSession& session, const SelectorFile& selectors, std::string_view text,
                                      core::MessengerKind messenger, core::Pacer& pacing);

// After a sent message: waits for the answer and sends the follow-up; gives the record's comment.
std::string reply_dialogue(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run);

// The dialogues a broadcast uses, behind an interface so the loop can be tested without pages.
class MessengerDialogues {
 public:
  virtual ~MessengerDialogues() = default;
  virtual core::Result<SendOutcome> send_one(WebDriverSession& session, const BroadcastItem& item,
                                             const BroadcastRun& run) = 0;
  virtual std::string reply(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run) = 0;
};

// The product's dialogues: the send routine of the run's messenger and reply_dialogue.
MessengerDialogues& product_dialogues();

}  // namespace ostrel::gui::automation
