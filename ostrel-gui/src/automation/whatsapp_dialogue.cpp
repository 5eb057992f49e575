// WhatsApp Web: one recipient through the "/send" page, with the optional image.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/ok_popup.h"
#include "automation/page_input.h"
#include "automation/page_lookups.h"
#include "automation/send_buttons.h"
#include "core/fs_path.h"
#include "core/percent_encoding.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/unicode_text.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

// Pause after navigating to the send page, before the page is probed for the invalid-number popup.
constexpr auto kAfterOpen = 2000ms;
// 60 passes of 500 ms give the compose area about 30 seconds to appear, plus the time each lookup
// takes.
constexpr int kComposePasses = 60;
constexpr auto kComposeSleep = 500ms;
constexpr auto kAfterClip = 500ms;
constexpr auto kAfterFile = 1500ms;
constexpr auto kAfterImageSend = 1200ms;

}  // namespace

// Polls for a box from kWhatsAppComposeBoxes or a footer element. After kComposePasses misses it
// returns an error, which send_one_whatsapp turns into a temporary outcome.
core::Status wait_compose_ready(WebDriverSession& session, core::Pacer& pacing) {
  for (int pass = 0; pass < kComposePasses; ++pass) {
    // A compose box, or at least the chat's footer.
    if (any_element_exists(session, kWhatsAppComposeBoxes) || session.find_element(Locator::css("footer")).ok())
      return {};
    pacing.sleep_for(kComposeSleep);
  }
  return core::make_error("Не появилась область ввода / footer");
}

core::Result<SendPress> attach_and_send_image(WebDriverSession& session, const SelectorFile& selectors,
                                              const std::filesystem::path& image, std::string_view caption,
                                              core::Pacer& pacing) {
  // The clip button is optional. When it is not found or the click fails, the code still pauses
  // and then looks for the file input.
  if (auto clip = find_first_any(session, selectors.attach_clip); clip.ok()) (void)session.click(*clip);
  pacing.sleep_for(kAfterClip);
  const auto input = find_first_any(session, selectors.attach_image_input);
  if (!input.ok()) return core::make_error("не найден input для картинки");
  // The input gets the absolute path as typed keys, so a relative image path is resolved against
  // the current working directory first.
  if (auto sent = session.send_keys(*input, core::path_to_utf8(std::filesystem::absolute(image))); !sent.ok())
    return core::make_error(fmt::format("передача файла: {}", sent.error().display()));
  pacing.sleep_for(kAfterFile);
  // A caption of whitespace only is not inserted. A missing caption box is skipped without an
  // error, so the image still goes out without its text.
  if (!core::trim_unicode(caption).empty()) {
    if (auto box = find_first_any(session, selectors.caption_box); box.ok())
      (void)insert_text_js(session, *box, caption);
  }
  // The preview gives no sign that a press did not send: its control stays in the page while a
  // slow upload goes out, so a press whose answer was lost is never followed by another.
  SendPresser presser(session, kAfterImageSend, pacing, [] { return PageSays::CannotTell; });
  // Selectors are tried in file order; the first one that yields a press ends the attempt.
  for (const auto& selector : selectors.attach_send)
    if (auto pressed = presser.find_and_press(Locator::css(selector))) return *pressed;
  // When no selector produced a press but one was refused, the refusal text is reported instead of
  // "not found".
  if (presser.refused())
    return core::make_error(fmt::format("кнопка отправки вложения не нажалась: {}", *presser.refused()));
  return core::make_error("кнопка отправки вложения не найдена");
}

// Validates the number, opens the send page and rules out the invalid-number popup. It then waits
// for the chat UI, and either stops for a check-only run or sends the image or the prefilled text.
core::Result<SendOutcome> send_one_whatsapp(WebDriverSession& session, const BroadcastItem& item,
                                            const BroadcastRun& run) {
  const BroadcastParams& params = run.params;
  core::Pacer& pacing = run.pacing();
  const auto number = core::entry_phone_number(item.phone, params.vip_full_number_mode);
  if (!number) return SendOutcome::invalid("Некорректный номер");
  const std::string phone = core::build_whatsapp_phone_param(*number, params.country_code, params.vip_full_number_mode);
  // Without an image, the message goes in the URL's percent-encoded text parameter. With an image,
  // the URL has no text, and item.text becomes the caption instead.
  const std::string page = params.image_path ? fmt::format("{}/send?phone={}", run.sites().whatsapp, phone)
                                             : fmt::format("{}/send?phone={}&text={}", run.sites().whatsapp, phone,
                                                           core::percent_encode(item.text));
  if (auto opened = session.navigate(page); !opened.ok())
    return core::make_error(fmt::format("goto WhatsApp send: {}", opened.error().display()));
  pacing.sleep_for(kAfterOpen);
  // Checked before the compose wait, so an unknown number is reported as invalid instead of timing
  // out after about 30 seconds.
  if (detect_invalid_phone_ok_button(session, pacing)) return SendOutcome::invalid("Нет в WhatsApp / неверный номер");
  if (!wait_compose_ready(session, pacing).ok()) return SendOutcome::temporary("Таймаут интерфейса чата");
  // A check-only run stops here, once the number has opened a chat; nothing is sent.
  if (params.check_only) return SendOutcome::check_only("Только проверка наличия");
  if (params.image_path)
    return outcome_of(attach_and_send_image(session, run.selectors, *params.image_path, item.text, pacing),
                      "Вложение: ");
  // The text is already in the box from the URL, so only the send button remains.
  return outcome_of(click_send_button(session, run.selectors, pacing), "Ошибка отправки: ");
}

}  // namespace ostrel::gui::automation
