/*
 * Converts campaign files between JSON and Campaign, and maps the messenger to and from its stored
 * text. Loading reads the bytes, then parses them, and every failure gets the same unreadable-file
 * context. Saving serializes and writes through core::write_file_atomic.
 */
#include "app_files/campaign.h"

#include <fmt/format.h>

#include "app_files/app_file_texts.h"
#include "app_files/json_fields.h"
#include "core/file_io.h"
#include "core/json_strict.h"

namespace ostrel::gui::app_files {

// WhatsApp, and any value outside the listed enumerators, is stored as "wa".
std::string_view campaign_messenger_value(core::MessengerKind messenger) {
  switch (messenger) {
    case core::MessengerKind::Telegram:
      return "telegram";
    case core::MessengerKind::Max:
      return "max";
    case core::MessengerKind::WhatsApp:
      break;
  }
  return "wa";
}

// Any text other than "telegram" or "max", including "wa" and "", maps to WhatsApp.
core::MessengerKind messenger_from_campaign_value(std::string_view value) {
  if (value == "telegram") return core::MessengerKind::Telegram;
  if (value == "max") return core::MessengerKind::Max;
  return core::MessengerKind::WhatsApp;
}

core::Result<Campaign> parse_campaign(std::string_view json_text) {
  OSTREL_TRY(const auto doc, core::parse_json_unique_keys(json_text));
  // A valid document of another type, such as an array, is rejected with its type name.
  if (!doc.is_object()) return core::make_error(fmt::format("expected an object, found {}", doc.type_name()));
  Campaign c;
  // An error from any field ends the parse; an absent field gives an empty optional, which takes
  // the default below.
  OSTREL_TRY(auto phones, json_fields::texts(doc, "phones"));
  OSTREL_TRY(auto message, json_fields::text(doc, "message"));
  OSTREL_TRY(auto messenger, json_fields::text(doc, "messenger"));
  OSTREL_TRY(auto chrome, json_fields::boolean(doc, "chrome"));
  OSTREL_TRY(auto use_template, json_fields::boolean(doc, "use_template"));
  OSTREL_TRY(auto template_path, json_fields::text(doc, "template_path"));
  OSTREL_TRY(auto wait_for_reply, json_fields::boolean(doc, "wait_for_reply"));
  c.phones = std::move(phones).value_or(std::vector<std::string>{});
  c.message = std::move(message).value_or("");
  // The messenger stays as raw text here; messenger_from_campaign_value turns it into a kind.
  c.messenger = std::move(messenger).value_or("");
  c.chrome = chrome.value_or(false);
  c.use_template = use_template.value_or(false);
  c.template_path = std::move(template_path).value_or("");
  c.wait_for_reply = wait_for_reply.value_or(false);
  return c;
}

std::string campaign_to_json(const Campaign& c) {
  // ordered_json writes the keys in the order assigned below.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["phones"] = c.phones;
  doc["message"] = c.message;
  doc["messenger"] = c.messenger;
  doc["chrome"] = c.chrome;
  doc["use_template"] = c.use_template;
  doc["template_path"] = c.template_path;
  doc["wait_for_reply"] = c.wait_for_reply;
  return core::dump_json_pretty(doc);
}

core::Result<Campaign> load_campaign_file(const std::filesystem::path& path) {
  auto bytes = core::read_file_bytes(path);
  // Read and parse failures both get kCampaignUnreadable as context.
  if (!bytes) return std::move(bytes).error().context(kCampaignUnreadable);
  return parse_campaign(*bytes).context(kCampaignUnreadable);
}

core::Status save_campaign_file(const std::filesystem::path& path, const Campaign& campaign) {
  auto written = core::write_file_atomic(path, campaign_to_json(campaign));
  if (!written) {
    // The cause is taken before the error is moved, then embedded into kCampaignSaveFailed.
    const std::string cause = written.error().display();
    return std::move(written).error().context(fmt::format(fmt::runtime(kCampaignSaveFailed), cause));
  }
  return core::ok_status();
}

}  // namespace ostrel::gui::app_files
