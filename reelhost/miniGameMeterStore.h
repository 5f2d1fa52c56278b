#pragma once
// Model 7001's meters as this server keeps them, shared by every player of
// the model: loaded from the meter file when the server sets its folder
// (the meters in memory are the server's own from then on; a damaged file
// is kept aside), grown by the real-money plays, written within a second of
// a change (flushMiniGameMeters, from the server's heartbeat), at once when
// a meter is won, and when a model object goes.

#include <array>
#include <cstdint>
#include <string>

#include "miniGameMeters.h"

namespace reelhostNS {

namespace miniGames {

// The meters of the file at path; the defaults when it is missing or
// unreadable. A damaged file is kept aside (savedFile's setAside) with a
// log line, and the defaults play.
Meters readMeterFile(const std::string& path);
// Replaces the file atomically; false (and the file as it was) on failure.
bool writeMeterFile(const std::string& path, const Meters& meters);

}  // namespace miniGames

void setMiniGameMeterFolder(const std::string& folder);
const miniGames::Meters& miniGameMeters();
void flushMiniGameMeters();
// A real-money play of totalBet credits grows the meters (growMeters).
void growMiniGameMeters(uint32_t totalBet);
// The won games' meters restart at their defaults, written at once so that
// a crash cannot pay them twice.
void restartMiniGameMeters(std::array<bool, miniGames::kMeters> const& won);
// Writes the meters as they stand.
void writeMiniGameMeters();

}  // namespace reelhostNS
