/*
 * Ends with a using directive at file scope, after a bare closing brace.
 */
#include <string>

namespace after_bare_brace {

std::string greeting() { return "kept"; }

}
using namespace std;
