/*
 * The using directive sits inside own_namespace, so string needs no qualifier only there.
 */
#include <string>

namespace own_namespace {

using namespace std;

string greeting() { return "kept"; }

}  // namespace own_namespace
