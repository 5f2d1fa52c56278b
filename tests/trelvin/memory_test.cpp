/*
 * Checks how the allocator behaves when memory runs out: it asks the registered low-memory
 * handlers to purge, then tries again if one reports success. Handlers register by being
 * constructed and leave by being destroyed, so a handler's scope in a test decides which requests
 * it sees. A request too large to satisfy forces this path, and a shared log records which
 * handlers were asked and in what order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qMemory.h"

namespace memory_test {

using namespace qSh;

namespace {

// Records the order of purges; may unregister itself while purging.
class RecordingHandler : public qLowMemHandler {
 public:
  RecordingHandler(std::vector<int>& log, int id, bool frees) : log_(log), id_(id), frees_(frees) {}
  bool purge() override {
    log_.push_back(id_);
    // The entry is pushed before the size is tested, so with a log of its own the handler reports
    // success on calls 1 to 3 and failure on call 4, which ends the retries.
    return frees_ && log_.size() < 4;
  }

 private:
  std::vector<int>& log_;
  int id_;
  bool frees_;
};

class SelfRemovingHandler : public qLowMemHandler {
 public:
  explicit SelfRemovingHandler(std::vector<int>& log) : log_(log) {}
  bool purge() override {
    log_.push_back(0);
    // Instances must come from new. After the delete no member may be touched, which is why the
    // log entry is written first and the return value is a constant.
    delete this;
    return false;
  }

 private:
  std::vector<int>& log_;
};

// More than any allocator can give, so every request fails.
constexpr std::size_t kImpossible = SIZE_MAX / 2;

}  // namespace

// The blocks are freed crosswise, mallocA with free and malloc with freeA, so the two pairs have
// to share one heap.
TEST(Memory, FreeAcceptsNullAndEitherName) {
  qMemory::free(nullptr);
  qMemory::freeA(nullptr);
  void* a = qMemory::mallocA(32);
  void* b = qMemory::malloc(32);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  qMemory::free(a);
  qMemory::freeA(b);
}

TEST(Memory, NewestHandlerIsAskedFirstAndFailureEndsAfterOnePass) {
  std::vector<int> log;
  RecordingHandler older(log, 1, false);
  RecordingHandler newer(log, 2, false);
  EXPECT_EQ(qMemory::malloc(kImpossible), nullptr);
  EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST(Memory, RetriesWhileHandlersFreeSomething) {
  std::vector<int> log;
  RecordingHandler h(log, 1, true);
  EXPECT_EQ(qMemory::malloc(kImpossible), nullptr);
  EXPECT_EQ(log.size(), 4u);  // three passes that freed, one that did not
}

TEST(Memory, RetriesAreBoundedWhenAHandlerAlwaysReportsSuccess) {
  struct Boaster : qLowMemHandler {
    int purges = 0;
    bool purge() override {
      ++purges;
      return true;
    }
  } boaster;
  EXPECT_EQ(qMemory::malloc(kImpossible), nullptr);
  // The cap is on passes: this lone handler claims success each time, is asked 64 times, and then
  // the request fails with null.
  EXPECT_EQ(boaster.purges, 64);
}

// A zeroed block, large or small, comes from the same retry as any other.
TEST(Memory, CallocClearsTheBlockAndRetriesLikeMalloc) {
  // Size 0 must also give a block that is not null, and 3 << 20 is 3 MiB, for the large case.
  for (std::size_t size : {std::size_t(0), std::size_t(24), std::size_t(3) << 20}) {
    auto* block = static_cast<unsigned char*>(qMemory::calloc(size));
    ASSERT_NE(block, nullptr) << size;
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size << " at " << i;
    qMemory::free(block);
  }
  std::vector<int> log;
  RecordingHandler h(log, 1, true);
  EXPECT_EQ(qMemory::calloc(kImpossible), nullptr);
  EXPECT_EQ(log.size(), 4u);
}

TEST(Memory, HandlerMayUnregisterItselfDuringPurge) {
  std::vector<int> log;
  RecordingHandler last(log, 1, false);
  // Created after the other handler, this one is asked first and deletes itself in the middle of
  // the pass. The walk must still reach the older handler, hence the log 0, 1; the second request
  // then finds just the older one.
  new SelfRemovingHandler(log);
  EXPECT_EQ(qMemory::malloc(kImpossible), nullptr);
  EXPECT_EQ(log, (std::vector<int>{0, 1}));
  log.clear();
  EXPECT_EQ(qMemory::malloc(kImpossible), nullptr);
  EXPECT_EQ(log, (std::vector<int>{1}));
}

}  // namespace memory_test
