// Unbounded channels between threads: any number of senders, one receiver. Sends never
// block; a send after the receiver is gone fails quietly. The receiver only polls.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/channel_handles.h"

namespace ostrel::core {

namespace channel_detail {

// One state is shared by every handle of a channel; the mutex guards the other three fields.
template <class T>
struct State {
  std::mutex mutex;
  std::deque<T> queue;
  // Counts the live Sender handles that hold this state; disconnected reads it under the lock.
  size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace channel_detail

// A copy joins the same state and counts as one more sender.
template <class T>
Sender<T>::Sender(const Sender& other) : state_(other.state_) {
  attach();
}

template <class T>
Sender<T>& Sender<T>::operator=(const Sender& other) {
  if (this != &other) {
    // The old channel loses this sender before the new one gains it; attach and detach skip a
    // sender with no state.
    detach();
    state_ = other.state_;
    attach();
  }
  return *this;
}

// The moved-from handle's state becomes null, so its destructor counts nothing and the total stays
// the same.
template <class T>
Sender<T>& Sender<T>::operator=(Sender&& other) noexcept {
  if (this != &other) {
    detach();
    state_ = std::move(other.state_);
  }
  return *this;
}

template <class T>
Sender<T>::~Sender() {
  detach();
}

template <class T>
bool Sender<T>::send(T value) const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  // The check and the push share one lock, so nothing is queued after close has taken the queue
  // away.
  if (!state_->receiver_alive) return false;
  state_->queue.push_back(std::move(value));
  return true;
}

template <class T>
Sender<T>::Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {
  attach();
}

template <class T>
void Sender<T>::attach() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  ++state_->senders;
}

template <class T>
void Sender<T>::detach() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    --state_->senders;
  }
  // The reference is dropped after the lock is released: if it was the last one, the state and its
  // mutex are destroyed here.
  state_.reset();
}

template <class T>
Receiver<T>& Receiver<T>::operator=(Receiver&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

template <class T>
Receiver<T>::~Receiver() {
  close();
}

template <class T>
std::optional<T> Receiver<T>::try_recv() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->queue.empty()) return std::nullopt;
  // The front value is moved out before pop_front destroys its slot.
  std::optional<T> value(std::move(state_->queue.front()));
  state_->queue.pop_front();
  return value;
}

template <class T>
std::vector<T> Receiver<T>::drain() {
  std::vector<T> out;
  if (!state_) return out;
  std::lock_guard lock(state_->mutex);
  out.reserve(state_->queue.size());
  // Values are moved out oldest first, and the queue is cleared while still under the lock.
  for (T& value : state_->queue) out.push_back(std::move(value));
  state_->queue.clear();
  return out;
}

template <class T>
bool Receiver<T>::disconnected() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  // With senders gone but values still waiting, the channel still counts as connected, so the
  // receiver drains before it stops.
  return state_->senders == 0 && state_->queue.empty();
}

template <class T>
void Receiver<T>::close() {
  if (!state_) return;
  // The queued values are swapped into this local and destroyed when the function returns, after
  // the lock is released.
  std::deque<T> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    dropped.swap(state_->queue);
  }
  state_.reset();
}

// A new channel: its one sender (copy it for more) and its receiver.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  // Both ends share the new state; the Sender constructor counts itself as the first sender.
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace ostrel::core
