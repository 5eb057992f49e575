/*
 * Keeps every state in one registry built on first use. add_state refuses a name already present
 * and records it in a repeated list, which main reports. States are owned through unique_ptr, so
 * the pointers find_state and all_states hand out stay valid as more states register; all_states
 * returns them sorted by name.
 */
#include "ui/screenshots/screenshot_states.h"

#include <algorithm>
#include <memory>

namespace ostrel::test::screenshots {
namespace {

struct Registry {
  std::vector<std::unique_ptr<State>> states;
  std::vector<std::string> repeated;
};

// Built on first use: states register from static initializers of other files.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

bool add_state(State state) {
  Registry& r = registry();
  // Linear lookup by name; on a duplicate the first registration stays and the newcomer is
  // dropped.
  if (find_state(state.name) != nullptr) {
    r.repeated.push_back(state.name);
    return false;
  }
  r.states.push_back(std::make_unique<State>(std::move(state)));
  return true;
}

bool add_at_three_sizes(const std::string& name, const Prepare& prepare) {
  bool all_new = add_state({.name = name + "_smallest", .prepare = prepare, .draw = {}, .width = 900, .height = 640});
  // add_state sits before && so every size registers even when an earlier name was already taken.
  all_new = add_state({.name = name, .prepare = prepare, .draw = {}}) && all_new;
  return add_state({.name = name + "_wide", .prepare = prepare, .draw = {}, .width = 1400, .height = 820}) && all_new;
}

const State* find_state(std::string_view name) {
  for (const auto& s : registry().states)
    if (s->name == name) return s.get();
  return nullptr;
}

std::vector<const State*> all_states() {
  std::vector<const State*> out;
  for (const auto& s : registry().states) out.push_back(s.get());
  std::sort(out.begin(), out.end(), [](const State* a, const State* b) { return a->name < b->name; });
  return out;
}

std::vector<std::string> repeated_names() { return registry().repeated; }

}  // namespace ostrel::test::screenshots
