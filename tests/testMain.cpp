// The main of every test executable. The cases of a suite run one after
// another in this process; the cases of a suite marked in ownProcesses.h
// each run in a child forked before any case has run, so that each begins
// exactly as a fresh process would. Starting the executable afresh for
// every case cost more than most cases themselves (loading, sanitizer
// start-up, static construction, the leak check at the end).
#include <gtest/gtest.h>

// Declares the leak check, and __has_feature for a compiler without it:
// GCC says it builds with the address sanitizer by __SANITIZE_ADDRESS__,
// clang by __has_feature(address_sanitizer).
#include <sanitizer/lsan_interface.h>

#include <fnmatch.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ownProcesses.h"

namespace kestovarTests {

namespace {

// A case that runs longer than this ends its process, as the test command's
// own time limit would end it; the output's last "[ RUN      ]" names it.
constexpr unsigned kCaseSeconds = 300;

class CaseTimeLimit : public testing::EmptyTestEventListener {
  void OnTestStart(testing::TestInfo const&) override { alarm(kCaseSeconds); }
  void OnTestEnd(testing::TestInfo const&) override { alarm(0); }
};

std::set<std::string>& markedSuites() {
  static std::set<std::string> suites;
  return suites;
}

bool needsOwnProcesses(std::string const& suite) {
  for (std::string const& marked : markedSuites())
    if (suite == marked || (suite.size() > marked.size() && suite.ends_with("/" + marked))) return true;
  return false;
}

// Whether `name` matches one of the ':'-separated wildcard patterns.
bool matchesAny(std::string const& name, std::string const& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(':', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    start = end + 1;
  }
  return false;
}

// GoogleTest's filter: positive patterns, then '-' and negative ones.
bool selectedBy(std::string const& filter, std::string const& name) {
  size_t dash = filter.find('-');
  std::string positive = filter.substr(0, dash);
  std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
  return matchesAny(name, positive.empty() ? "*" : positive) && !matchesAny(name, negative);
}

bool disabled(char const* name) { return std::strncmp(name, "DISABLED_", 9) == 0; }

struct Selection {
  size_t count = 0;
  std::vector<std::string> ownProcessCases;  // full names
  std::vector<std::string> ownProcessSuites;
};

Selection selectedCases() {
  std::string const filter = GTEST_FLAG_GET(filter);
  bool const alsoDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
  Selection selection;
  testing::UnitTest const& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    testing::TestSuite const& suite = *unit.GetTestSuite(s);
    bool own = needsOwnProcesses(suite.name()), any = false;
    for (int t = 0; t < suite.total_test_count(); ++t) {
      testing::TestInfo const& info = *suite.GetTestInfo(t);
      if (!alsoDisabled && (disabled(suite.name()) || disabled(info.name()))) continue;
      std::string name = std::string(suite.name()) + "." + info.name();
      if (!selectedBy(filter, name)) continue;
      ++selection.count;
      any = true;
      if (own) selection.ownProcessCases.push_back(std::move(name));
    }
    if (own && any) selection.ownProcessSuites.push_back(suite.name());
  }
  return selection;
}

// The child's case, then its leak check. The child leaves without the static
// destructors: taking the executable apart again in every child cost more
// than most cases.
int runCase() {
  int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  if (__lsan_do_recoverable_leak_check() != 0) result = 1;
#endif
  return result;
}

// Runs one case in a forked child; returns why it failed, empty when it passed.
std::string runInChild(std::string const& name) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) return std::string("could not fork: ") + std::strerror(errno);
  if (child == 0) {
    GTEST_FLAG_SET(filter, name);
    std::_Exit(runCase());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? std::string() : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGALRM) return "stopped after " + std::to_string(kCaseSeconds) + " s";
    return std::string("ended by ") + strsignal(WTERMSIG(status));
  }
  return "ended abnormally";
}

// The filter without the suites whose cases ran in processes of their own.
std::string withoutSuites(std::string filter, std::vector<std::string> const& suites) {
  for (std::string const& suite : suites) {
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    filter += suite + ".*";
  }
  return filter;
}

}  // namespace

bool markCasesForOwnProcesses(char const* suite) {
  markedSuites().insert(suite);
  return true;
}

}  // namespace kestovarTests

int main(int argc, char** argv) {
  using namespace kestovarTests;
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit);
  Selection selection = selectedCases();
  if (selection.count <= 1 || GTEST_FLAG_GET(list_tests) || selection.ownProcessCases.empty())
    return RUN_ALL_TESTS();

  std::vector<std::pair<std::string, std::string>> failures;
  for (std::string const& name : selection.ownProcessCases) {
    std::string why = runInChild(name);
    if (!why.empty()) failures.emplace_back(name, why);
  }
  int result = 0;
  if (selection.ownProcessCases.size() < selection.count) {
    GTEST_FLAG_SET(filter, withoutSuites(GTEST_FLAG_GET(filter), selection.ownProcessSuites));
    result = RUN_ALL_TESTS();
  }
  std::printf("[==========] %zu cases in processes of their own: %zu passed or skipped, %zu failed\n",
              selection.ownProcessCases.size(), selection.ownProcessCases.size() - failures.size(),
              failures.size());
  for (auto const& [name, why] : failures) std::printf("[  FAILED  ] %s (%s)\n", name.c_str(), why.c_str());
  return failures.empty() ? result : 1;
}
