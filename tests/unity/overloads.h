#pragma once

// Two overloads of one name, in two namespaces: which one a call picks
// depends on the usings in force where it is made.
namespace exact {
inline int pick(int) { return 1; }
}  // namespace exact

inline int pick(long) { return 2; }
