#include <cstdio>

// The window comes with the application core; until then the program says what it would start.
int main() {
  std::printf("Velisto: the application window is not built yet.\n");
  return 0;
}
