#include <string>

namespace {

// The unnamed namespace is one per batch, shared by every source in it.
using namespace std;

string greeting() { return "leaks"; }

}  // namespace
