/*
 * The using directive follows the namespace's closing brace, so it acts at file scope.
 */
#include <string>

namespace after_own_namespace {

std::string greeting() { return "kept"; }

}  // namespace after_own_namespace

using namespace std;
