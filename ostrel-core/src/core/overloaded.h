// One visitor out of several lambdas, for std::visit.
#pragma once

namespace ostrel::core {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace ostrel::core
