// Needs first::name() and std::size_t declared earlier; the length of "first" is 5.
std::size_t nameLength() { return first::name().size(); }
