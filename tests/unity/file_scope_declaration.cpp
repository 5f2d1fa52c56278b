/*
 * The using declaration puts string into the global namespace for all later code.
 */
#include <string>

using std::string;

string greeting() { return "leaks"; }
