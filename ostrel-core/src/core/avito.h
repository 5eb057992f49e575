// The ledger of Avito sellers already written to (Avito/contacted.json) and its key rule.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// The ledger key of a link: Unicode white space trimmed from both ends, the query and the
// fragment dropped, every trailing "/" removed, lower-cased by the full Unicode mapping. A
// link on the site (avito.ru, www.avito.ru or m.avito.ru over http, https or "//", or a path
// from the site's own page) is written "https://avito.ru" + its path, so every spelling of one
// seller's link is one key.
std::string normalize_key(std::string_view link);

// The keys of the sellers already written to, loaded from and saved to one JSON file
// (an array of strings). Only `save` reports errors; the operations that save drop them,
// so a ledger that cannot be written stays as it was on disk.
struct ContactedLedger {
  std::filesystem::path path;
  std::set<std::string> keys;  // normal forms; entries of an older file are read under the rule

  // The ledger of the file, each entry taken in its normal form (an entry whose normal form is
  // empty is dropped); a missing file gives an empty ledger. A file that cannot be read or is
  // not one JSON array of strings is an error saying why (for a syntax error, its line).
  static Result<ContactedLedger> read(const std::filesystem::path& path);

  // Never fails: a missing, unreadable or invalid file gives an empty ledger for `path`.
  static ContactedLedger load(const std::filesystem::path& path);

  // Writes the keys whole (two-space indented JSON array) through a temporary file.
  // The folder is not created here.
  Status save() const;

  // Whether the normal form of the link is among the keys.
  bool contains(std::string_view link) const;

  // Adds the normal form of the link; saves and answers true only when it was new.
  bool insert_and_save(std::string_view link);

  // Removes every key and saves, also when the ledger was already empty.
  void clear_and_save();

  // A copy of the keys (handed to a run's worker instead of the ledger itself).
  std::set<std::string> snapshot() const;

  // Adds the normal form of each link and saves once if any of them was new.
  void extend_and_save(std::vector<std::string> links);

  // The file's text for the given keys.
  static Result<std::string> to_json(const std::set<std::string>& keys);
};

}  // namespace ostrel::core
