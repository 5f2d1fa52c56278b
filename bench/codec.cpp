// Encoding and decoding the three heaviest slots messages, each beside a
// baseline that copies the same bytes into one freshly allocated block.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MessageFactory.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace {

MessageFactory& factory() {
  static MessageFactory* instance = new MessageFactory(reelhostMessages());
  return *instance;
}

// The records, filled as the game server fills them.
struct Messages {
  SpinRecord spin{};

  std::vector<std::string> titles;
  std::vector<MachineGroupEntry> groups;
  std::vector<MachineCatalogEntry> rows;
  SlotsCatalog catalog{};

  std::vector<LayoutElement> pictures;
  std::vector<ButtonElement> buttons;
  std::vector<TextElement> texts;
  std::vector<int16_t> glyphs{0x2C10, 0x2E11};
  std::vector<NumberMeterLayout> numbers;
  std::vector<ProgressiveBarLayout> meters;
  std::vector<std::vector<ReelStopLayout>> stops;
  std::vector<ReelLayout> reels;
  MachineLayout layout{};

  Messages() {
    spin.sequence = 12;
    for (int i = 0; i < 5; ++i) spin.stops[i] = static_cast<int16_t>(3 * i);
    for (int i = 0; i < 20; ++i) spin.randoms[i] = 16807 * (i + 1);

    for (int i = 0; i < 239; ++i) {
      char title[40];
      std::snprintf(title, sizeof title, "Machine %d Deluxe", 1001 + i);
      titles.emplace_back(title);
    }
    for (int i = 0; i < 239; ++i) groups.push_back({"classic", "Three Reel Classics", 0, 0});
    for (int i = 0; i < 239; ++i) {
      rows.push_back({static_cast<uint32_t>(1001 + i), "n1001", titles[i].c_str(),
                      static_cast<uint16_t>(i), 1, &groups[i]});
    }
    catalog = {239, rows.data()};

    const LayoutElement head{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
    pictures.assign(60, head);
    buttons.assign(20, ButtonElement{head, 11, 12});
    texts.assign(10, TextElement{head, 100, 120, 150, 1, 2, 3, 0xFFFFFFFF, 0xFF, 0, 4, "%s"});
    numbers.assign(5, NumberMeterLayout{head, 60, 20, 75, 25, 96, 32, 0, 2, 0, 2, glyphs.data()});
    meters.assign(5, ProgressiveBarLayout{head, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2500000, 0});
    for (int r = 0; r < 5; ++r) {
      stops.emplace_back();
      for (int s = 0; s < 100; ++s) stops.back().push_back({76, 92, 122, 2, 1 << (s % 20), 1});
    }
    for (int r = 0; r < 5; ++r) {
      reels.push_back({head, 0, 98, 130, 122, 164, 158, 208, 100, stops[r].data()});
    }
    layout = MachineLayout{1, 2, 3, 60, pictures.data(), 4001, 20, buttons.data(), 4,
                           10, texts.data(), 5, 6, 7, 5, numbers.data(), 8, 5, meters.data(),
                           25, 25, 5, reels.data(), 9, 10, 11, 0, nullptr};
  }
};

Messages& messages() {
  static Messages* instance = new Messages();
  return *instance;
}

struct Case {
  int id;
  const void* record;
};

Case pick(int64_t which) {
  Messages& m = messages();
  switch (which) {
    case 0: return {msgid::SlotsSpinRecord, &m.spin};
    case 1: return {msgid::SlotsCatalog, &m.catalog};
    default: return {msgid::SlotsMachineLayout, &m.layout};
  }
}

const char* label(int64_t which) {
  return which == 0 ? "8023 spin record" : which == 1 ? "8021 catalogue" : "8030 layout";
}

std::string encodedBytes(const Case& c) {
  std::string* encoded = factory().encode(const_cast<void*>(c.record), c.id);
  std::string bytes = *encoded;
  codecFreeString(encoded);
  return bytes;
}

void copyIntoFreshBlock(const std::string& bytes) {
  void* block = qSh::qMemory::malloc(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  benchmark::DoNotOptimize(block);
  benchmark::ClobberMemory();
  qSh::qMemory::free(block);
}

void BM_Encode(benchmark::State& state) {
  const Case c = pick(state.range(0));
  for (auto _ : state) {
    std::string* encoded = factory().encode(const_cast<void*>(c.record), c.id);
    benchmark::DoNotOptimize(encoded);
    codecFreeString(encoded);
  }
  state.SetLabel(label(state.range(0)));
  state.SetBytesProcessed(state.iterations() * int64_t(encodedBytes(c).size()));
}

void BM_Decode(benchmark::State& state) {
  const Case c = pick(state.range(0));
  std::string bytes = encodedBytes(c);
  for (auto _ : state) {
    int id = 0;
    void* block = factory().decode(&bytes, &id);
    benchmark::DoNotOptimize(block);
    qSh::qMemory::freeA(block);
  }
  state.SetLabel(label(state.range(0)));
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_CopyBaseline(benchmark::State& state) {
  const std::string bytes = encodedBytes(pick(state.range(0)));
  for (auto _ : state) copyIntoFreshBlock(bytes);
  state.SetLabel(label(state.range(0)));
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

BENCHMARK(BM_CopyBaseline)->DenseRange(0, 2);
BENCHMARK(BM_Encode)->DenseRange(0, 2);
BENCHMARK(BM_Decode)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
