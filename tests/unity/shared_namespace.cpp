/*
 * The using directive also applies wherever qSh is opened again later in the translation unit.
 */
#include <string>

namespace qSh {

using namespace std;

string greeting() { return "leaks into every source that opens qSh"; }

}  // namespace qSh
