// The named values of one recipient (the other columns of its row), kept in one small block
// of memory: a list of a million recipients holds a million blocks, not a million trees.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::core {

class RecipientFields {
 public:
  // A name and its value, valid while the fields are unchanged.
  using Entry = std::pair<std::string_view, std::string_view>;

  // The entries in ascending byte order of their names.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Entry;

    const_iterator() = default;
    explicit const_iterator(const char* at) : at_(at) {}
    Entry operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const char* at_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = Entry;

  RecipientFields() = default;
  // Of entries with the same name the last one is kept.
  RecipientFields(std::initializer_list<Entry> entries);
  RecipientFields(const RecipientFields& other);
  RecipientFields(RecipientFields&&) noexcept = default;
  RecipientFields& operator=(const RecipientFields& other);
  RecipientFields& operator=(RecipientFields&&) noexcept = default;

  // From entries in any order (sorted here, in place); of entries with the same name the last
  // one is kept.
  static RecipientFields from_entries(std::vector<Entry>& entries);

  bool empty() const { return block_ == nullptr; }
  size_t size() const;
  // The value of `name` (compared byte for byte); nothing when there is none.
  std::optional<std::string_view> find(std::string_view name) const;
  // The value of `name`, or "" when there is none.
  std::string_view value(std::string_view name) const { return find(name).value_or(std::string_view()); }
  // Sets the value of `name`, adding it when it is new.
  void set(std::string_view name, std::string_view value);

  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const RecipientFields& other) const;

 private:
  // The entries one after another, each a name and a value, each as its length (7 bits a
  // byte, low bits first) and its bytes; before them the length of them all, the same way.
  // No block when there are no entries.
  std::unique_ptr<char[]> block_;
};

}  // namespace ostrel::core
