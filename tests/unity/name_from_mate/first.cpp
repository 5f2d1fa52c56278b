#include <string>

namespace first {
std::string name() { return "first"; }
}  // namespace first
