// Context texts of the core library, each laid over its cause with the file's path ("{}").
#pragma once

namespace ostrel::core::ctx {

inline constexpr const char* kCannotRead = "не удалось прочитать {}";  // config.toml; text e-mail lists
inline constexpr const char* kWrite = "запись {}";                     // config.toml
inline constexpr const char* kOpen = "открыть {}";                     // text phone lists
inline constexpr const char* kXlsx = "xlsx {}";                        // workbook lists
inline constexpr const char* kCsv = "csv {}";                          // CSV e-mail lists
inline constexpr const char* kTemplate = "шаблон {}";                  // template workbooks

}  // namespace ostrel::core::ctx
