// A module that the framework's tests load by name. Its state is built
// afresh by its entry and reset by its cleanup, as every module's must be,
// because unloading need not remove it from memory.

#include "qModule.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int entries = 0;

constexpr unsigned char kArchive[] = {'S', 'u', 'I', 't', 0, 1, 2, 3};
constexpr char kGreeting[] = "hello from the test module";

constexpr qSh::qModuleResource kResources[] = {
    {qSh::qModule::resSuitcase, 31, kArchive, sizeof kArchive},
    {qSh::qModule::resStringTable, 7, kGreeting, sizeof kGreeting},
};

qSh::qModuleResources resources(kResources, std::size(kResources), {1, 2, 3});

}  // namespace

// Counts the calls since the module was loaded or cleaned up.
TEST_EXPORT int testEntry() { return ++entries; }

TEST_EXPORT void testCleanup() { entries = 0; }
