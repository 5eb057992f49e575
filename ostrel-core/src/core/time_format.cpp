/*
 * Formats a moment in local time by handing the pattern to strftime in pieces. Each "%.3f" splits
 * the pattern: the pieces around it go to strftime with the same broken-down time, and the
 * milliseconds are written in between. to_local_time gives the same local fields as plain numbers.
 */
#include "core/time_format.h"

#include <ctime>

namespace ostrel::core {
namespace {

std::tm local_tm(std::time_t tt) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &tt);
#else
  localtime_r(&tt, &tm);
#endif
  return tm;
}

void append_strftime(std::string& out, std::string_view chunk, const std::tm& tm) {
  if (chunk.empty()) return;
  const std::string fmt(chunk);
  char buf[512];
  const size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
  out.append(buf, n);
}

}  // namespace

std::string format_local_time(SystemTime t, std::string_view pattern) {
  using namespace std::chrono;
  const auto secs = time_point_cast<seconds>(t);
  auto ms = duration_cast<milliseconds>(t - secs).count();
  auto tt = system_clock::to_time_t(secs);
  // time_point_cast truncates toward zero, so a moment 0.25 s before the epoch gives secs at the
  // epoch and ms of -250. The borrow turns that into 750 ms of second -1.
  if (ms < 0) {  // before the epoch: borrow a second
    ms += 1000;
    tt -= 1;
  }
  const std::tm tm = local_tm(tt);
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) continue;
    if (pattern.substr(i, 4) == "%.3f") {
      append_strftime(out, pattern.substr(start, i - start), tm);
      char buf[8];
      std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(ms));
      out += buf;
      i += 3;
      start = i + 1;
    } else {
      ++i;  // skip the code letter, so "%%" stays intact
    }
  }
  append_strftime(out, pattern.substr(start), tm);
  return out;
}

LocalTime to_local_time(SystemTime t) {
  const std::tm tm = local_tm(std::chrono::system_clock::to_time_t(t));
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace ostrel::core
