// What was read from a file, read again only when the file's time or size changed, so a
// window can show a file's current content without parsing it every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace ostrel::gui::ui::rules {

template <typename T>
class FileSnapshot {
 public:
  // The value for the file as it is now: `read` runs when the path, time or size changed
  // since the last call (a missing file counts as a state of its own).
  const T& get(const std::filesystem::path& path, const std::function<T()>& read) {
    const Stamp now = stamp_of(path);
    if (!value_ || path != path_ || now != stamp_) {
      value_ = read();
      path_ = path;
      stamp_ = now;
    }
    return *value_;
  }

 private:
  struct Stamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp_of(const std::filesystem::path& path) {
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    s.size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    s.exists = true;
    return s;
  }

  std::optional<T> value_;
  std::filesystem::path path_;
  Stamp stamp_;
};

}  // namespace ostrel::gui::ui::rules
