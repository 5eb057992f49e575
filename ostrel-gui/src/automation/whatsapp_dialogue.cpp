// WhatsApp Web: one recipient through the "/send" page, with the optional image.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/page_helpers.h"
#include "core/fs_path.h"
#include "core/percent_encoding.h"
#include "core/phone.h"
#include "core/unicode_text.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kAfterOpen = 2000ms;
constexpr int kComposePasses = 60;
constexpr auto kComposeSleep = 500ms;
constexpr auto kAfterClip = 500ms;
constexpr auto kAfterFile = 1500ms;
constexpr auto kAfterImageSend = 1200ms;

constexpr std::string_view kComposeBoxes[] = {
    R"(div[contenteditable="true"][data-tab="10"])",
    R"(div[contenteditable="true"][role="textbox"])",
    "footer",
};

std::optional<ElementRef> first_found(WebDriverSession& session, const SelectorList& selectors) {
  for (const auto& selector : selectors) {
    auto found = session.find_element(Locator::css(selector));
    if (found.ok()) return std::move(found).value();
  }
  return std::nullopt;
}

}  // namespace

core::Status wait_compose_ready(WebDriverSession& session, core::Pacer& pacing) {
  for (int pass = 0; pass < kComposePasses; ++pass) {
    for (const auto selector : kComposeBoxes)
      if (session.find_element(Locator::css(std::string(selector))).ok()) return {};
    pacing.sleep_for(kComposeSleep);
  }
  return core::make_error("Не появилась область ввода / footer");
}

core::Result<SendPress> attach_and_send_image(WebDriverSession& session, const std::filesystem::path& data_folder,
                                              const std::filesystem::path& image, std::string_view caption,
                                              core::Pacer& pacing) {
  OSTREL_TRY(const SelectorFile selectors, load_selectors(data_folder));
  if (auto clip = first_found(session, selectors.attach_clip)) (void)session.click(*clip);
  pacing.sleep_for(kAfterClip);
  const auto input = first_found(session, selectors.attach_image_input);
  if (!input) return core::make_error("не найден input для картинки");
  if (auto sent = session.send_keys(*input, core::path_to_utf8(std::filesystem::absolute(image))); !sent.ok())
    return core::make_error(fmt::format("передача файла: {}", sent.error().display()));
  pacing.sleep_for(kAfterFile);
  if (!core::trim_unicode(caption).empty()) {
    if (auto box = first_found(session, selectors.caption_box)) (void)insert_text_js(session, *box, caption);
  }
  // The preview gives no sign that a press did not send: its control stays in the page while a
  // slow upload goes out, so a press whose answer was lost is never followed by another.
  SendPresser presser(session, kAfterImageSend, pacing, [] { return PageSays::CannotTell; });
  for (const auto& selector : selectors.attach_send)
    if (auto pressed = presser.find_and_press(Locator::css(selector))) return *pressed;
  if (presser.refused())
    return core::make_error(fmt::format("кнопка отправки вложения не нажалась: {}", *presser.refused()));
  return core::make_error("кнопка отправки вложения не найдена");
}

core::Result<SendOutcome> send_one_whatsapp(WebDriverSession& session, const BroadcastParams& params,
                                            const BroadcastItem& item, const std::filesystem::path& data_folder,
                                            const RunDependencies& env) {
  core::Pacer& pacing = env.pace();
  const auto number = core::normalize_phone(item.phone, params.vip_full_number_mode);
  if (!number) return SendOutcome::invalid("Некорректный номер");
  const std::string phone = core::build_whatsapp_phone_param(*number, params.country_code, params.vip_full_number_mode);
  const std::string page = params.image_path ? fmt::format("{}/send?phone={}", env.sites.whatsapp, phone)
                                             : fmt::format("{}/send?phone={}&text={}", env.sites.whatsapp, phone,
                                                           core::percent_encode(item.text));
  if (auto opened = session.navigate(page); !opened.ok())
    return core::make_error(fmt::format("goto WhatsApp send: {}", opened.error().display()));
  pacing.sleep_for(kAfterOpen);
  if (detect_invalid_phone_ok_button(session, pacing)) return SendOutcome::invalid("Нет в WhatsApp / неверный номер");
  if (!wait_compose_ready(session, pacing).ok()) return SendOutcome::temporary("Таймаут интерфейса чата");
  if (params.check_only) return SendOutcome::check_only("Только проверка наличия");
  if (params.image_path)
    return outcome_of(attach_and_send_image(session, data_folder, *params.image_path, item.text, pacing), "Вложение: ");
  return outcome_of(click_send_button(session, data_folder, pacing), "Ошибка отправки: ");
}

}  // namespace ostrel::gui::automation
