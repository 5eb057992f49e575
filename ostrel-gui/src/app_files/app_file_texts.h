// The user-facing texts of the application's own files, pages and example workbooks.
#pragma once

namespace ostrel::gui::app_files {

// The texts that take arguments are filled with fmt::runtime, one argument per {}.
inline constexpr const char* kCampaignUnreadable = "Не удалось прочитать файл кампании.";
inline constexpr const char* kCampaignLoaded = "Кампания загружена: {}";
inline constexpr const char* kCampaignSaved = "Кампания сохранена: {}";
inline constexpr const char* kCampaignSaveFailed = "Сохранение кампании: {}";
inline constexpr const char* kHelpOpenFailed = "Не удалось открыть справку: {}";
inline constexpr const char* kRecommendationsOpenFailed = "Не удалось открыть рекомендации: {}";
inline constexpr const char* kExampleCreateFailed = "Не удалось создать пример шаблона: {}";
inline constexpr const char* kExampleOpenFailed = "Не удалось открыть пример шаблона: {}";
// Two arguments: the new template's name, then the name of the template already mapped to that
// file.
inline constexpr const char* kTemplateNameTaken =
    "Шаблон «{}» не сохранён: он записался бы в тот же файл, что и шаблон «{}». Выберите другое название.";
inline constexpr const char* kTemplateFileUnreadable =
    "Шаблон «{}» не сохранён: файл {} уже есть и не читается как шаблон. Выберите другое название.";
// Three arguments: the name, the file, and the parse error.
inline constexpr const char* kTemplateLoadFailed =
    "Шаблон «{}» не загружен: файл {} не читается как шаблон ({}). Тема и текст письма оставлены как были.";
inline constexpr const char* kAvitoLedgerCleared = "Авито: журнал «уже писали» очищен.";
// clear_avito_ledger fills this with the display text of the cause.
inline constexpr const char* kAvitoLedgerClearFailed = "Авито: не удалось очистить журнал «уже писали»: {}";

}  // namespace ostrel::gui::app_files
