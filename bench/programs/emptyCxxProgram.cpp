// The second yardstick of the start-up benchmark: a C++ program that does
// nothing but load the C++ runtime. Every program of the system links that
// runtime dynamically (one copy shared by all modules, so exceptions and
// types cross them), so no tool can start faster than this.
#include <iostream>

int main() {
  std::cout.flush();
  return 0;
}
