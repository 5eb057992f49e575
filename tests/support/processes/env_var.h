// Sets and removes environment variables of the test process (setenv on POSIX, _putenv_s on
// Windows, which updates the C runtime's copy and the process's own block together).
#pragma once

#include <cstdlib>

namespace ostrel::test {

inline void set_env_var(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

// Windows has no empty variables: an empty value removes it there.
inline void unset_env_var(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace ostrel::test
