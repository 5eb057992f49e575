// What a run saves the moment a message went or may have gone: the day's count and, for Avito,
// the seller's key. A run that is killed afterwards neither undercounts the day nor writes to
// that seller again. A save that fails is the run's end: its error is the journal line that
// says which file and why the run stops, since it could no longer keep its limit or its ledger.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "core/time_format.h"

namespace ostrel::core {

// The day counters in the data folder, one per kind of run.
inline constexpr std::string_view kBroadcastCounterFile = "daily.toml";
inline constexpr std::string_view kAvitoCounterFile = "daily_avito.toml";
inline constexpr std::string_view kEmailCounterFile = "daily_email.toml";

// data folder/Avito/contacted.json
std::filesystem::path contacted_ledger_path(const std::filesystem::path& data_dir);

// The local date of a local time as the counters write it ("%Y-%m-%d").
std::string date_text(const LocalTime& at);

// Adds one send to the counter file for the local date `today` ("%Y-%m-%d"). The loops count
// a send before it is made, so a run killed while it is in flight has it in the day's count.
Status count_send(const std::filesystem::path& counter_file, std::string_view today);

// Takes back the send counted for `day` before a message that then surely did not go. A take
// back that fails leaves the count one too high, which still holds the limit: the run goes on.
Status uncount_send(const std::filesystem::path& counter_file, std::string_view day);

// Adds the normal form of the link to the ledger file (its folder created when missing) and
// answers whether it was new; an empty link or one already there changes nothing. A ledger
// file that cannot be read is never replaced by one of this key alone: it is an error, as a
// failed write is.
Result<bool> remember_contacted(const std::filesystem::path& ledger_file, std::string_view link);

// Takes the normal form of the link out of the ledger file again (a seller remembered before
// a write that then surely sent nothing); a key not there changes nothing.
Status forget_contacted(const std::filesystem::path& ledger_file, std::string_view link);

}  // namespace ostrel::core
