// E-mail letter templates: three built-in starters and the ones the user saved as
// data folder/EmailTemplates/<file name>.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::gui::app_files {

struct EmailTemplate {
  std::string name;
  std::string subject;
  std::string html;

  bool operator==(const EmailTemplate&) const = default;
};

// "Промо-акция", "Анонс / новость", "Простое письмо", in this order.
const std::vector<EmailTemplate>& email_starter_templates();

std::filesystem::path email_templates_dir(const std::filesystem::path& data_dir);

// The file name (without ".json") of a template name: trimmed, every "/", "\", ":", the
// characters Windows refuses in names (*?"<>| and controls) and a trailing "." replaced by
// "_"; a Windows device name (CON, NUL, COM1, ..., also before an extension) gets a "_"
// after it. Applying the rule
// to its own result changes nothing, so a listed name finds its file again.
std::string email_template_file_stem(std::string_view name);

// All three keys required, each a string; a repeated key fails.
core::Result<EmailTemplate> parse_email_template(std::string_view json_text);
std::string email_template_to_json(const EmailTemplate& t);

// The stems of the files in EmailTemplates with the extension exactly "json" and a valid
// UTF-8 stem, sorted by bytes; empty when the folder cannot be read.
std::vector<std::string> list_email_templates(const std::filesystem::path& data_dir);

// The starter of exactly this name.
std::optional<EmailTemplate> starter_email_template(std::string_view name);

// EmailTemplates/<file name of the name>.json.
std::filesystem::path email_template_file(const std::filesystem::path& data_dir, std::string_view name);

// The saved file of the name (a listed name, or the name as typed), or kTemplateLoadFailed with
// the file and why it cannot be read as a template.
core::Result<EmailTemplate> load_saved_email_template(const std::filesystem::path& data_dir, std::string_view name);

// A starter with exactly this name, otherwise the saved file of the name.
core::Result<EmailTemplate> load_email_template(const std::filesystem::path& data_dir, std::string_view name);

// Saves under the trimmed name (creating EmailTemplates), through a temporary file and a
// rename. A blank name does nothing and answers false. A name whose file already holds another
// template (names that differ only in characters a file name cannot hold, or only in case where
// the file system ignores it), or a file that cannot be read as a template, is refused with
// kTemplateNameTaken or kTemplateFileUnreadable; a template of the same name is replaced.
core::Result<bool> save_email_template(const std::filesystem::path& data_dir, std::string_view name,
                                       std::string_view subject, std::string_view html);

}  // namespace ostrel::gui::app_files
