// The one source of a test executable that takes its golden folder from the
// generated paths, for every source that compares with golden pictures:
// those then compile alike in every checkout.
#include <filesystem>

#include "testPaths.h"

#ifdef KESTOVAR_GOLDEN_DIR
namespace golden {
std::filesystem::path folder() { return KESTOVAR_GOLDEN_DIR; }
}  // namespace golden
#endif
