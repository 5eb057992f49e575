// A list of e-mail recipients kept in few blocks of memory: every address in one text block
// (a number into it per recipient), the other columns only for lists that have them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/recipient_fields.h"
#include "core/text_store.h"

namespace ostrel::core {

// One recipient as a value: what a list is made of and what it gives out as a copy.
struct EmailRecipient {
  // The address as read, trimmed, in the letter case of its source.
  std::string email;
  // The other columns of the recipient's row: lower-case header (or "colN", N from 1, for a column
  // without a header) to trimmed cell text; never an empty value.
  RecipientFields fields;

  // A recipient without columns (typed addresses, text lists, retries).
  static EmailRecipient plain(std::string email);

  bool operator==(const EmailRecipient&) const = default;
};

// One recipient of a list, valid while the list is unchanged.
struct EmailRecipientView {
  std::string_view email;
  const RecipientFields& fields;

  EmailRecipient copy() const { return {std::string(email), fields}; }
};

class EmailRecipients {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = EmailRecipientView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = EmailRecipientView;

    const_iterator() = default;
    const_iterator(const EmailRecipients* list, size_t at) : list_(list), at_(at) {}
    EmailRecipientView operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const EmailRecipients* list_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = const_iterator;
  using value_type = EmailRecipientView;

  EmailRecipients() = default;
  EmailRecipients(std::initializer_list<EmailRecipient> recipients);

  size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  std::string_view email(size_t index) const;
  const RecipientFields& fields(size_t index) const;
  EmailRecipientView operator[](size_t index) const { return {email(index), fields(index)}; }
  EmailRecipientView front() const { return (*this)[0]; }
  EmailRecipientView back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Room for `count` recipients whose addresses take `bytes` in all; only what is used is
  // touched, so a bound (a file's size) is as good as the exact figure.
  void reserve(size_t count, size_t bytes);
  void push_back(std::string_view email, RecipientFields fields = {});
  void push_back(const EmailRecipient& recipient) { push_back(recipient.email, recipient.fields); }
  void erase(size_t index);
  void clear();

  // Adds a recipient whose address is text number `index` of the texts adopt_texts hands over
  // later (a workbook's shared strings, which the sheet's cells name by number). Until then its
  // address reads as "".
  void push_back_adopted(uint32_t index, RecipientFields fields = {});
  // Takes `texts` whole as the texts of the recipients push_back_adopted added: no address is
  // copied. A number past the texts reads as "".
  void adopt_texts(TextStore texts);

  // Keeps the first recipient of each address, compared without letter case, in list order;
  // how many were dropped.
  size_t drop_repeats();

  bool operator==(const EmailRecipients& other) const;

 private:
  // A number in refs_ with this bit set is into own_, else into adopted_.
  static constexpr uint32_t kOwn = uint32_t{1} << 31;

  // Makes one block of the addresses in use when most of the texts held are no longer any
  // recipient's (the other columns' texts of an adopted block, removed recipients).
  void compact_if_mostly_unused();
  // The fields of the recipient just added to refs_.
  void push_fields(RecipientFields fields);

  TextStore own_;
  TextStore adopted_;
  std::vector<uint32_t> refs_;
  // Empty while no recipient has fields; else one per recipient.
  std::vector<RecipientFields> fields_;
  // Bytes of the addresses in use.
  size_t used_bytes_ = 0;
};

}  // namespace ostrel::core
