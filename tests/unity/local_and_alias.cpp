#include <string>

// Aliases declare a name like any declaration; usings inside a function or
// class reach no further; text that only looks like one is no using.
using Text = std::string;

struct Greeter : std::string {
  using std::string::string;
};

Text greeting() {
  using namespace std::string_literals;
  /* using namespace std; */
  return R"(using namespace std;)"s + "using std::string;";
}
