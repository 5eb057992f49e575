// Errors as values: Result<T> holds a value or an Error with a chain of context texts.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel::core {

// An error: the innermost cause first, each added context after it.
// The display text is the outermost one: the last context, or the single message.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  // Lays a context text over this error.
  Error& context(std::string text) & {
    chain_.push_back(std::move(text));
    return *this;
  }
  Error&& context(std::string text) && {
    chain_.push_back(std::move(text));
    return std::move(*this);
  }

  // The text shown to the user.
  const std::string& display() const {
    static const std::string empty;
    return chain_.empty() ? empty : chain_.back();
  }
  // The innermost message.
  const std::string& cause() const {
    static const std::string empty;
    return chain_.empty() ? empty : chain_.front();
  }
  // Outermost first, joined with ": " (for logs and the error details window).
  std::string full() const {
    std::string out;
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
      if (!out.empty()) out += ": ";
      out += *it;
    }
    return out;
  }
  // Innermost first.
  const std::vector<std::string>& chain() const { return chain_; }

 private:
  std::vector<std::string> chain_;
};

inline Error make_error(std::string message) { return Error(std::move(message)); }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}
  template <typename U,
            typename = std::enable_if_t<std::is_convertible_v<U&&, T> && !std::is_same_v<std::decay_t<U>, Error> &&
                                        !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(data_); }
  Error&& error() && { return std::get<1>(std::move(data_)); }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

  // Lays a context text over the error, if any.
  Result&& context(std::string text) && {
    if (!ok()) std::get<1>(data_).context(std::move(text));
    return std::move(*this);
  }

 private:
  std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

  Result&& context(std::string text) && {
    if (error_) error_->context(std::move(text));
    return std::move(*this);
  }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

inline Status ok_status() { return Status(); }

}  // namespace ostrel::core

// Returns the error of a failed Result from the enclosing function.
#define OSTREL_TRY_STATUS(expr)                                       \
  do {                                                                \
    auto ostrel_try_r_ = (expr);                                      \
    if (!ostrel_try_r_.ok()) return std::move(ostrel_try_r_).error(); \
  } while (0)

#define OSTREL_CONCAT_INNER(a, b) a##b
#define OSTREL_CONCAT(a, b) OSTREL_CONCAT_INNER(a, b)
// Declares `decl` from the value of a Result, or returns its error.
#define OSTREL_TRY(decl, expr) OSTREL_TRY_IMPL(OSTREL_CONCAT(ostrel_try_v_, __LINE__), decl, expr)
#define OSTREL_TRY_IMPL(tmp, decl, expr)        \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return std::move(tmp).error(); \
  decl = std::move(tmp).value()
