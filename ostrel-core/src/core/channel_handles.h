// The two ends of an unbounded channel (core/channel.h) as types only: a header that holds
// senders or receivers as fields needs no more. Whoever sends, receives, makes or destroys
// them includes core/channel.h, which defines the shared state and the operations.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel::core {

namespace channel_detail {
template <class T>
struct State;
}  // namespace channel_detail

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <class T>
class Sender {
 public:
  Sender() = default;  // connected to nothing: every send fails
  Sender(const Sender& other);
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(const Sender& other);
  Sender& operator=(Sender&& other) noexcept;
  ~Sender();

  // Queues the value; false (and the value dropped) when the receiver is gone.
  bool send(T value) const;

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state);

  void attach();
  void detach();

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;  // connected to nothing: receives nothing
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver();

  // The oldest waiting value, or none when nothing waits.
  std::optional<T> try_recv();

  // Every value waiting now, oldest first.
  std::vector<T> drain();

  // True when no sender is left and nothing waits: no value can arrive any more.
  bool disconnected() const;

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  // Later sends fail; values still waiting are dropped (outside the lock).
  void close();

  std::shared_ptr<channel_detail::State<T>> state_;
};

}  // namespace ostrel::core
