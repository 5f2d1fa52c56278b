#pragma once
// The game server's own layout of a catalogue machine, as the tests hand it
// to the client in place of the server.

#include <memory>

#include "machineCatalog.h"
#include "machineFactory.h"
#include "messageRecords.h"
#include "SlotsMachine.h"

namespace reelfaceNS {

inline reelhostNS::CatalogRow const* rowOf(uint32_t id) {
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog())
    if (row.machineId == id) return &row;
  return nullptr;
}

// The game server's layout of the machine, every reel standing on a stop of
// the first symbol all its reels show, so that the middle row pays.
class ServerLayout {
 public:
  explicit ServerLayout(uint32_t id) {
    reelhostNS::startMachineRandom(20261215);
    model_.reset(reelhostNS::newMachine(id));
    layout = model_->screenLayout(0);
    if (!layout) return;
    SpinRecord record{};
    for (int bit = 0; bit < 32 && !win; ++bit) {
      bool everywhere = true;
      for (int r = 0; r < layout->reelCount && everywhere; ++r) {
        ReelLayout& reel = const_cast<ReelLayout&>(layout->reels[r]);
        int s = 0;
        while (s < reel.stopCount && !(reel.stopEntries[s].picture >= 0 && uint32_t(reel.stopEntries[s].symbolBits) == (1u << bit))) ++s;
        everywhere = s < reel.stopCount;
        if (everywhere) reel.startStop = record.stops[r] = int16_t(s);
      }
      if (!everywhere) continue;
      reelhostNS::evaluationContext = {};
      reelhostNS::evaluationContext.coinsBet = reelhostNS::evaluationContext.linesPlayed = 1;
      reelhostNS::evaluationContext.betPerLine = 1;
      model_->evaluate(&record);
      win = reelhostNS::evaluationContext.totalWin;
    }
  }
  ~ServerLayout() {
    reelhostNS::freeMachineLayout(layout);
    reelhostNS::stopMachineRandom();
  }
  ServerLayout(ServerLayout const&) = delete;
  ServerLayout& operator=(ServerLayout const&) = delete;

  MachineLayout* layout = nullptr;
  uint32_t win = 0;

 private:
  std::unique_ptr<reelhostNS::SlotsMachine> model_;
};

}  // namespace reelfaceNS
