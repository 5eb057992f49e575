// The built-in selectors: the default document and the lists that fill empty entries.
#include <array>
#include <utility>

#include "automation/selectors.h"

namespace ostrel::gui::automation {
namespace {

constexpr std::string_view kDefaultDocument = R"json({
  "logged_in": ["div[data-testid=\"chat-list-search\"]", "#pane-side", "[data-testid=\"sidebar\"]"],
  "send_icon": ["span[data-icon=\"send\"]", "button span[data-icon=\"send\"]"],
  "send_aria_en": "footer button[aria-label*=\"Send\"]",
  "send_aria_ru": "footer button[aria-label*=\"Отправ\"]",
  "max_logged_in": ["nav.navigation[aria-label*=\"Папки\"]", "div.app.app--mainActive"],
  "max_qr_form": ["form.auth--qr-code"],
  "max_search_input": ["nav input.field[type=\"text\"]", "input.field[type=\"text\"]", "input[placeholder*=\"оиск\"]"],
  "max_editor": ["div[contenteditable][data-lexical-editor=\"true\"]"],
  "wa_incoming": ["div.message-in", "[data-testid=\"msg-container\"].message-in"],
  "tg_incoming": [".bubbles .bubble.is-in", ".message.is-in", ".bubble:not(.is-out)"],
  "max_incoming": ["[class*=\"message\"][class*=\"in\"]", "div.message--in"],
  "avito_logged_in": ["[data-marker=\"header/user-menu\"]", "[data-marker=\"header/account-button\"]", "a[href*=\"/profile\"]"],
  "avito_listing_card": ["[data-marker=\"item\"]", "div[itemtype*=\"Product\"]"],
  "avito_seller_key": ["a[href*=\"/user/\"]", "a[href*=\"/brands/\"]"],
  "avito_write_button": ["[data-marker=\"item-message-button\"]", "button[data-marker*=\"message\"]", "[data-marker*=\"messeng\"]"],
  "avito_message_box": ["[data-marker=\"messenger-input\"]", "textarea[data-marker*=\"input\"]", "div[contenteditable=\"true\"][data-marker*=\"input\"]", "textarea"],
  "avito_send": ["[data-marker=\"messenger/send-button\"]", "button[data-marker*=\"send\"]", "button[type=\"submit\"]"],
  "avito_already": ["[data-marker*=\"already\"]"],
  "avito_next_page": ["[data-marker=\"pagination-button/nextPage\"]", "a[aria-label=\"Следующая страница\"]"],
  "avito_captcha": [".firewall-container", "[class*=\"captcha\"]", "#geetest"]
}
)json";

const std::array<std::pair<std::string_view, SelectorList>, 23>& builtin_lists() {
  static const std::array<std::pair<std::string_view, SelectorList>, 23> lists = {{
      {"max_logged_in", {R"(nav.navigation[aria-label*="Папки"])", R"(div.app.app--mainActive)"}},
      {"max_qr_form", {R"(form.auth--qr-code)"}},
      {"max_search_input",
       {R"(nav input.field[type="text"])", R"(input.field[type="text"])", R"(input[placeholder*="оиск"])"}},
      {"max_editor", {R"(div[contenteditable][data-lexical-editor="true"])"}},
      {"attach_clip",
       {R"(div[title="Прикрепить"])", R"(span[data-icon="plus"])", R"(span[data-icon="clip"])",
        R"(div[aria-label*="Прикрепить"])"}},
      {"attach_image_input",
       {R"(input[type="file"][accept*="image"])", R"(input[type="file"][accept*="video"])", R"(input[type="file"])"}},
      {"caption_box",
       {R"(div[contenteditable="true"][data-tab="10"])", R"(div[contenteditable="true"][aria-label*="одпис"])",
        R"(div[contenteditable="true"][role="textbox"])"}},
      {"attach_send",
       {R"(span[data-icon="send"])", R"(div[aria-label="Отправить"])", R"(button[aria-label*="Отправ"])"}},
      {"tg_logged_in", {R"(#column-left .chatlist)", R"(.chatlist-container)", R"(#folders-container)"}},
      {"tg_editor",
       {R"(div.input-message-input[contenteditable="true"])",
        R"(.input-message-container div[contenteditable="true"])"}},
      {"tg_send", {R"(button.btn-send)", R"(.btn-send-container button)"}},
      {"wa_incoming", {R"(div.message-in)", R"([data-testid="msg-container"].message-in)"}},
      {"tg_incoming", {R"(.bubbles .bubble.is-in)", R"(.message.is-in)", R"(.bubble:not(.is-out))"}},
      {"max_incoming", {R"([class*="message"][class*="in"])", R"(div.message--in)"}},
      {"avito_logged_in",
       {R"([data-marker="header/user-menu"])", R"([data-marker="header/account-button"])", R"(a[href*="/profile"])"}},
      {"avito_listing_card", {R"([data-marker="item"])", R"(div[itemtype*="Product"])"}},
      {"avito_seller_key", {R"(a[href*="/user/"])", R"(a[href*="/brands/"])"}},
      {"avito_write_button",
       {R"([data-marker="item-message-button"])", R"(button[data-marker*="message"])", R"([data-marker*="messeng"])"}},
      {"avito_message_box",
       {R"([data-marker="messenger-input"])", R"(textarea[data-marker*="input"])",
        R"(div[contenteditable="true"][data-marker*="input"])", R"(textarea)"}},
      {"avito_send",
       {R"([data-marker="messenger/send-button"])", R"(button[data-marker*="send"])", R"(button[type="submit"])"}},
      {"avito_already", {R"([data-marker*="already"])"}},
      {"avito_next_page", {R"([data-marker="pagination-button/nextPage"])", R"(a[aria-label="Следующая страница"])"}},
      {"avito_captcha", {R"(.firewall-container)", R"([class*="captcha"])", R"(#geetest)"}},
  }};
  return lists;
}

}  // namespace

std::string_view default_selectors_document() { return kDefaultDocument; }

const SelectorList* builtin_selector_list(std::string_view key) {
  for (const auto& [name, list] : builtin_lists())
    if (name == key) return &list;
  return nullptr;
}

}  // namespace ostrel::gui::automation
