// What a few bytes can make the decoder do. For each family of the message
// table and two message sizes, the dearest hostile message of that size
// beside the dearest valid one no longer:
//   Hostile  every id of the family, cut at every length from half the size
//            to the size, in four fillings: counts claiming the most they
//            can (with one element written) and strings empty or claiming
//            65,535 characters, the other fields all ones; and every byte
//            after the id 0xFF or 0x7F.
//   Valid    every id of the family, filled completely with counts of 0 to
//            3 and texts of up to 7 letters, under 200 seeds, whatever
//            comes out no longer than the size.
// The dearest of each kind is found, when its case first runs, by timing
// every candidate briefly, then measured in full; its label names the id
// and its length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MessageFactory.h"
#include "codecShapeFiller.h"
#include "codecShapes.h"
#include "qMemory.h"

namespace {

struct Family {
  const char* name;
  uint32_t first, last;  // ids
  const CodecIdTable& (*table)();
};

// Each family decoded by a deliverable that receives it.
const Family kFamilies[] = {
    {"lobby_client", 100, 199, lobbyMessages},    {"server", 200, 299, reelhostMessages},
    {"database", 300, 399, reelhostMessages},     {"host", 400, 499, reelhostMessages},
    {"server_link", 500, 599, reelhostMessages},  {"game", 700, 799, reelfaceMessages},
    {"lobby_server", 900, 999, hallhost3Messages}, {"lobby", 1000, 1099, hallhost3Messages},
    {"lobby_server", 1200, 1299, hallhost3Messages}, {"slots", 8000, 8099, reelhostMessages},
};

constexpr std::size_t kSizes[] = {27, 100};

// A message of the shape's id, filled as `kind` fills it.
std::string filled(CodecShape const& shape, CodecShapeFiller::Kind kind, unsigned seed) {
  return codecMessageHead(shape.id) + CodecShapeFiller(kind, seed).fill(shape.shape);
}

struct Candidate {
  std::string bytes;
  uint32_t id = 0;
  double nanoseconds = 0;
};

// The least time of a few short runs: enough to rank candidates.
double briefCost(MessageFactory& factory, std::string bytes) {
  constexpr int kRuns = 3, kDecodes = 64;
  double least = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDecodes; ++i) {
      int id = 0;
      void* block = factory.decode(&bytes, &id);
      // Passed as const: with the read-write form of DoNotOptimize, GCC may free
      // a stale copy of the pointer (seen at -O1 with AddressSanitizer).
      benchmark::DoNotOptimize(std::as_const(block));
      qSh::qMemory::freeA(block);
    }
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    least = std::min(least, took.count() / kDecodes);
  }
  return least;
}

std::vector<Candidate> hostileCandidates(Family const& family, std::size_t size) {
  std::vector<Candidate> found;
  for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
    CodecShape const& shape = kCodecShapes[s];
    if (shape.id < family.first || shape.id > family.last) continue;
    std::vector<std::string> fillings = {
        filled(shape, CodecShapeFiller::Kind::hostileEmptyStrings, 0),
        filled(shape, CodecShapeFiller::Kind::hostileLongStrings, 0),
        codecMessageHead(shape.id) + std::string(size, '\xFF'),
        codecMessageHead(shape.id) + std::string(size, '\x7F')};
    for (std::string& filling : fillings) {
      filling.resize(std::max(filling.size(), size), '\xFF');
      for (std::size_t length = std::max<std::size_t>(9, size / 2); length <= size; ++length)
        found.push_back({filling.substr(0, length), shape.id});
    }
  }
  return found;
}

std::vector<Candidate> validCandidates(Family const& family, std::size_t size) {
  std::vector<Candidate> found;
  for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
    CodecShape const& shape = kCodecShapes[s];
    if (shape.id < family.first || shape.id > family.last) continue;
    for (unsigned seed = 0; seed < 200; ++seed) {
      std::string bytes = filled(shape, CodecShapeFiller::Kind::varied, seed);
      if (bytes.size() <= size) found.push_back({bytes, shape.id});
    }
  }
  return found;
}

Candidate dearest(MessageFactory& factory, std::vector<Candidate> candidates) {
  Candidate worst;
  for (Candidate& candidate : candidates) {
    candidate.nanoseconds = briefCost(factory, candidate.bytes);
    if (candidate.nanoseconds > worst.nanoseconds) worst = candidate;
  }
  return worst;
}

// The candidates of one case, ranked when the case first runs and not
// before: listing the cases, or running some of them, ranks no others.
class DearestOf {
 public:
  DearestOf(Family const& family, std::vector<Candidate> candidates)
      : family_(family), candidates_(std::move(candidates)) {}

  Candidate const& get() {
    if (!ranked_) {
      MessageFactory factory(family_.table());
      dearest_ = dearest(factory, std::move(candidates_));
      ranked_ = true;
    }
    return dearest_;
  }

 private:
  Family const& family_;
  std::vector<Candidate> candidates_;
  Candidate dearest_;
  bool ranked_ = false;
};

// The ranking is done before the timed loop starts, so it is not measured.
void decodeRepeatedly(benchmark::State& state, Family const& family, std::shared_ptr<DearestOf> dearestOf) {
  Candidate candidate = dearestOf->get();
  MessageFactory factory(family.table());
  for (auto _ : state) {
    int id = 0;
    void* block = factory.decode(&candidate.bytes, &id);
    // Passed as const: with the read-write form of DoNotOptimize, GCC may free
    // a stale copy of the pointer (seen at -O1 with AddressSanitizer).
    benchmark::DoNotOptimize(std::as_const(block));
    qSh::qMemory::freeA(block);
  }
  state.SetLabel("id " + std::to_string(candidate.id) + ", " + std::to_string(candidate.bytes.size()) + " bytes");
}

void registerFamilies() {
  for (Family const& family : kFamilies) {
    for (std::size_t size : kSizes) {
      std::string suffix =
          std::string(family.name) + "/first:" + std::to_string(family.first) + "/bytes:" + std::to_string(size);
      std::vector<Candidate> valid = validCandidates(family, size);
      if (!valid.empty())
        benchmark::RegisterBenchmark(("BM_DearestValid/" + suffix).c_str(), decodeRepeatedly, family,
                                     std::make_shared<DearestOf>(family, std::move(valid)));
      benchmark::RegisterBenchmark(("BM_DearestHostile/" + suffix).c_str(), decodeRepeatedly, family,
                                   std::make_shared<DearestOf>(family, hostileCandidates(family, size)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerFamilies();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
