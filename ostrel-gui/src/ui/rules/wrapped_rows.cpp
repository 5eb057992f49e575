/*
 * Lays items into rows and caches the result. rows measures every item and rebuilds the row starts
 * whenever the Key differs. erased and appended patch the cached widths and rewrap without calling
 * width_of. A count that does not match theirs drops the cache, so the next rows call measures
 * again.
 */
#include "ui/rules/wrapped_rows.h"

#include <cmath>

namespace ostrel::gui::ui::rules {

std::vector<uint32_t> wrap_rows(std::span<const float> widths, float available, float spacing) {
  std::vector<uint32_t> starts;
  float x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // With widths 40, 40, 40, available 100 and spacing 10, rows start at 0 and 2: 50+40 fits, but
    // 100+40 does not.
    if (i == 0 || (x > 0 && x + widths[i] > available)) {
      starts.push_back(static_cast<uint32_t>(i));
      x = 0;
    }
    x += widths[i] + spacing;
  }
  return starts;
}

const std::vector<uint32_t>& WrappedRows::rows(const Key& key, const std::function<float(size_t)>& width_of) {
  if (valid_ && key == key_) return starts_;
  widths_.resize(key.count);
  for (size_t i = 0; i < key.count; ++i) widths_[i] = width_of(i);
  key_ = key;
  starts_ = wrap_rows(widths_, key.available, key.spacing);
  valid_ = true;
  return starts_;
}

size_t WrappedRows::row_end(size_t r) const { return r + 1 < starts_.size() ? starts_[r + 1] : widths_.size(); }

bool WrappedRows::measured(size_t i, float width) const {
  return valid_ && i < widths_.size() && std::fabs(widths_[i] - width) < 0.5f;
}

void WrappedRows::erased(size_t i, size_t count, const void* storage) {
  // The cached widths must be exactly one longer than the new count; otherwise the list changed in
  // other ways too.
  if (!valid_ || i >= widths_.size() || count != widths_.size() - 1) {
    valid_ = false;
    return;
  }
  widths_.erase(widths_.begin() + static_cast<std::ptrdiff_t>(i));
  rewrap(count, storage);
}

void WrappedRows::appended(float width, size_t count, const void* storage) {
  if (!valid_ || count != widths_.size() + 1) {
    valid_ = false;
    return;
  }
  widths_.push_back(width);
  rewrap(count, storage);
}

void WrappedRows::rewrap(size_t count, const void* storage) {
  starts_ = wrap_rows(widths_, key_.available, key_.spacing);
  key_.count = count;
  key_.storage = storage;
}

}  // namespace ostrel::gui::ui::rules
