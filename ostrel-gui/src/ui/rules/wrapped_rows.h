// Rows of items laid out left to right with wrapping, for lists too long to measure every
// frame: the rows are kept between frames and built anew only when the list or the row
// width changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ostrel::gui::ui::rules {

// The first item of every row: items `spacing` apart, a new row whenever the next item would
// end past `available` (an item wider than a row gets a row of its own). No items, no rows.
std::vector<uint32_t> wrap_rows(std::span<const float> widths, float available, float spacing);

class WrappedRows {
 public:
  // What the rows depend on besides the items' widths.
  struct Key {
    size_t count = 0;
    const void* storage = nullptr;  // the list's storage (a replaced list has other storage)
    float available = 0;
    float spacing = 0;
    const void* font = nullptr;
    bool operator==(const Key&) const = default;
  };

  // The rows for the key, measuring every item with `width_of` when the key changed.
  const std::vector<uint32_t>& rows(const Key& key, const std::function<float(size_t)>& width_of);
  // One past the last item of row r.
  size_t row_end(size_t r) const;
  // Whether item i had this width when the rows were built (a list changed behind an
  // unchanged key shows here; forget() then builds the rows anew).
  bool measured(size_t i, float width) const;
  // The caller removed item i, or appended an item of that width, itself: the rows follow
  // without measuring the others again. `count` and `storage` are the list's after the change.
  void erased(size_t i, size_t count, const void* storage);
  void appended(float width, size_t count, const void* storage);
  void forget() { valid_ = false; }

 private:
  void rewrap(size_t count, const void* storage);

  Key key_;
  bool valid_ = false;
  std::vector<float> widths_;
  std::vector<uint32_t> starts_;
};

}  // namespace ostrel::gui::ui::rules
