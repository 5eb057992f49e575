// selectors.json: the CSS selectors by which the engine finds elements on the sites it drives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_depth.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// A selectors document is a few KB nested two levels deep; one past these bounds is refused
// before it is parsed (a file on disk before it is read).
inline constexpr core::JsonBounds kSelectorsBounds{size_t{1} << 20, 32};

// Selectors in the order they are tried.
using SelectorList = std::vector<std::string>;

// The 27 entries of selectors.json, in the file's order.
struct SelectorFile {
  SelectorList logged_in;
  SelectorList send_icon;
  std::string send_aria_en;
  std::string send_aria_ru;
  SelectorList max_logged_in;
  SelectorList max_qr_form;
  SelectorList max_search_input;
  SelectorList max_editor;
  SelectorList attach_clip;
  SelectorList attach_image_input;
  SelectorList caption_box;
  SelectorList attach_send;
  SelectorList tg_logged_in;
  SelectorList tg_editor;
  SelectorList tg_send;
  SelectorList wa_incoming;
  SelectorList tg_incoming;
  SelectorList max_incoming;
  SelectorList avito_logged_in;
  SelectorList avito_listing_card;
  SelectorList avito_seller_key;
  SelectorList avito_write_button;
  SelectorList avito_message_box;
  SelectorList avito_send;
  SelectorList avito_already;
  SelectorList avito_next_page;
  SelectorList avito_captcha;

  bool operator==(const SelectorFile&) const = default;
};

// data folder/selectors.json
std::filesystem::path selectors_file_path(const std::filesystem::path& data_folder);

// Reads the data folder's selectors.json; a run reads it once as it starts, so a file replaced
// during a run counts from the next run. A missing, unreadable or non-JSON file gives the built-in
// document; a JSON file that is not a selectors document, and a file past kSelectorsBounds,
// fail with "selectors.json".
// Empty lists of the optional entries are filled from the built-in lists.
core::Result<SelectorFile> load_selectors(const std::filesystem::path& data_folder);

// The same for a given file.
core::Result<SelectorFile> load_selectors_from(const std::filesystem::path& file);

// Decodes the text of a selectors document (object or array form) and fills empty entries;
// text past kSelectorsBounds fails unparsed.
core::Result<SelectorFile> decode_selectors(std::string_view json_text);

// The built-in document that stands in for a missing or non-JSON file.
std::string_view default_selectors_document();

// The built-in list of an optional entry (max_logged_in … avito_captcha); null for other keys.
const SelectorList* builtin_selector_list(std::string_view key);

// The 27 keys in the file's order.
const std::vector<std::string_view>& selector_keys();

}  // namespace ostrel::gui::automation
