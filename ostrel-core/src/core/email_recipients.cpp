#include "core/email_recipients.h"

#include <functional>

#include "core/recipient_identity.h"

namespace ostrel::core {
namespace {

const RecipientFields kNoFields;

// Below this many bytes held a list is never compacted: the copy would cost more than it saves.
constexpr size_t kCompactFrom = size_t{64} << 10;

// The addresses kept so far, by their identity (email_identity): an open table of positions in
// the list (4 bytes a slot), the identities computed again when hashes meet, so the table holds
// no copies of the addresses.
class SeenAddresses {
 public:
  SeenAddresses(const EmailRecipients& kept, size_t expected) : kept_(kept) {
    size_t slots = 16;
    while (slots < expected + expected / 2) slots *= 2;
    slots_.assign(slots, kFree);
  }

  // True when `identity` is new; `index` is then remembered for it.
  bool insert(const std::string& identity, uint32_t index) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = std::hash<std::string>{}(identity)&mask;; at = (at + 1) & mask) {
      if (slots_[at] == kFree) {
        slots_[at] = index;
        return true;
      }
      if (email_identity(kept_.email(slots_[at])) == identity) return false;
    }
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  const EmailRecipients& kept_;
  std::vector<uint32_t> slots_;
};

}  // namespace

EmailRecipient EmailRecipient::plain(std::string email) { return EmailRecipient{std::move(email), {}}; }

EmailRecipients::EmailRecipients(std::initializer_list<EmailRecipient> recipients) {
  for (const EmailRecipient& r : recipients) push_back(r);
}

std::string_view EmailRecipients::email(size_t index) const {
  const uint32_t ref = refs_[index];
  if (ref & kOwn) return own_.at(ref & ~kOwn);
  return ref < adopted_.size() ? adopted_.at(ref) : std::string_view();
}

const RecipientFields& EmailRecipients::fields(size_t index) const {
  return fields_.empty() ? kNoFields : fields_[index];
}

void EmailRecipients::reserve(size_t count, size_t bytes) {
  refs_.reserve(count);
  own_.reserve(count, bytes);
}

void EmailRecipients::push_back(std::string_view email, RecipientFields fields) {
  refs_.push_back(own_.add(email) | kOwn);
  used_bytes_ += email.size();
  push_fields(std::move(fields));
}

void EmailRecipients::push_back_adopted(uint32_t index, RecipientFields fields) {
  refs_.push_back(index & ~kOwn);
  push_fields(std::move(fields));
}

void EmailRecipients::push_fields(RecipientFields fields) {
  if (fields.empty() && fields_.empty()) return;
  fields_.resize(refs_.size() - 1);  // those before had none
  fields_.push_back(std::move(fields));
}

void EmailRecipients::adopt_texts(TextStore texts) {
  adopted_ = std::move(texts);
  used_bytes_ = 0;
  for (size_t i = 0; i < size(); ++i) used_bytes_ += email(i).size();
  compact_if_mostly_unused();
}

void EmailRecipients::erase(size_t index) {
  if (index >= size()) return;
  used_bytes_ -= email(index).size();
  refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!fields_.empty()) fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(index));
  compact_if_mostly_unused();
}

void EmailRecipients::clear() { *this = EmailRecipients(); }

size_t EmailRecipients::drop_repeats() {
  // Kept entries move forward in the list itself: no second list, no copies of the addresses.
  size_t kept = 0;
  {
    SeenAddresses seen(*this, size());
    for (size_t i = 0; i < size(); ++i) {
      if (!seen.insert(email_identity(email(i)), static_cast<uint32_t>(kept))) {
        used_bytes_ -= email(i).size();
        continue;
      }
      if (kept != i) {
        refs_[kept] = refs_[i];
        if (!fields_.empty()) fields_[kept] = std::move(fields_[i]);
      }
      ++kept;
    }
  }
  const size_t dropped = size() - kept;
  refs_.resize(kept);
  if (!fields_.empty()) fields_.resize(kept);
  compact_if_mostly_unused();
  return dropped;
}

void EmailRecipients::compact_if_mostly_unused() {
  const size_t held = own_.byte_size() + adopted_.byte_size() + sizeof(uint32_t) * (own_.size() + adopted_.size());
  const size_t used = used_bytes_ + sizeof(uint32_t) * size();
  if (held < kCompactFrom || used * 2 >= held) return;
  TextStore fresh;
  fresh.reserve(size(), used_bytes_);
  for (size_t i = 0; i < size(); ++i) refs_[i] = fresh.add(email(i)) | kOwn;
  own_ = std::move(fresh);
  adopted_ = TextStore();
}

bool EmailRecipients::operator==(const EmailRecipients& other) const {
  if (size() != other.size()) return false;
  for (size_t i = 0; i < size(); ++i) {
    if (email(i) != other.email(i) || fields(i) != other.fields(i)) return false;
  }
  return true;
}

}  // namespace ostrel::core
