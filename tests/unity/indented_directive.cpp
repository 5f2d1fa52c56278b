/*
 * Leading spaces change nothing: the using directive still acts at file scope.
 */
#include <string>

  using namespace std;

string greeting() { return "leaks"; }
