// Full play commands through the codec: the command is encoded and decoded
// as the transport would, the server plays it (one new record drawn and
// queued, the oldest evaluated and paid) and the record it sends back is
// encoded. Beside it, the Park-Miller draws that one record needs.

#include <benchmark/benchmark.h>

#include <string>

#include "Connection3.h"
#include "MessageFactory.h"
#include "SlotsMachine.h"
#include "messageRecords.h"
#include "qMemory.h"
#include "qRandom.h"
#include "slotsPlayer.h"

using namespace reelhostNS;

namespace {

constexpr uint32_t kSeed = 20261214;
constexpr uint32_t kModel = 1001;

// Encodes what the server sends and throws the bytes away.
class EncodingConnection : public Connection3 {
 public:
  explicit EncodingConnection(MessageFactory& factory) : codec_(factory) {}
  void listen(const char*, ConnectionListener3*, CONN_TYPE, MessageFactory*, MessageListener3*) override {}
  void connect(const char*, ConnectionListener3*, MessageFactory*, MessageListener3*, CONN_TYPE,
               unsigned int) override {}
  void reconnect(const char*) override {}
  void disconnect(unsigned long) override {}
  void registerMessageFactory(MessageFactory*) override {}
  bool sendMessage(int id, void* record, unsigned long) override { return sendMessage(id, record); }
  bool sendMessage(int id, void* record) override {
    std::string* bytes = codec_.encode(record, id);
    benchmark::DoNotOptimize(bytes);
    codecFreeString(bytes);
    return true;
  }
  bool sendMessage(std::string*, unsigned long, bool) override { return true; }
  bool sendMessage(std::string*, bool) override { return true; }
  void setMessageListener(MessageListener3*) override {}
  bool isConnectionSafe() override { return true; }
  void setUserName(const char*) override {}
  void setPassword(const char*) override {}

 private:
  MessageFactory& codec_;
};

void BM_PlayRecordDraws(benchmark::State& state) {
  qSh::qRandom random(kSeed);
  for (auto _ : state)
    for (int i = 0; i < 20 + 3; ++i) benchmark::DoNotOptimize(random.rand(72));
}

void BM_PlayCommandThroughCodec(benchmark::State& state) {
  startMachineRandom(kSeed);
  MessageFactory factory(reelhostMessages());
  EncodingConnection connection(factory);
  {
    SlotsPlayer player("bench", "bench", nullptr, &connection);
    player.createMachine(kModel);
    player.refillSpinQueue(10);
    int32_t args[] = {110, 0, 1};
    SlotsPlayerCommand command{3, args};
    std::string* wire = factory.encode(&command, msgid::SlotsPlayerCommand);
    for (auto _ : state) {
      // Never run dry: the meter is topped up outside the bet rules.
      if (player.credits < 10) player.setCredits(10'000);
      int id = 0;
      auto* decoded = static_cast<SlotsPlayerCommand*>(factory.decode(wire, &id));
      player.play(decoded->args, decoded->count);
      qSh::qMemory::freeA(decoded);
    }
    codecFreeString(wire);
  }
  stopMachineRandom();
}

}  // namespace

BENCHMARK(BM_PlayRecordDraws);
BENCHMARK(BM_PlayCommandThroughCodec);
BENCHMARK_MAIN();
