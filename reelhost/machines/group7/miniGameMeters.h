#pragma once
// The five meters of model 7001 and their file, "N7001.dat" in the server's
// data folder: little-endian u32 values, the machine id 7001 and then the
// five meters in order (24 bytes).
//
// The meters are shared by every player of the model on this server, and
// the server keeps them and their file. They move only by the server's own
// rule: every real-money play grows them (growMeters) and a won meter
// restarts at its default. What a client reports in its play never sets
// them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reelhostNS::miniGames {

constexpr int kMeters = 5;
using Meters = std::array<uint32_t, kMeters>;

constexpr Meters kDefaultMeters = {25000, 50000, 100000, 500000, 5000000};
// The most each meter may reach: twice its starting value.
constexpr Meters kMostMeters = {50000, 100000, 200000, 1000000, 10000000};

constexpr uint32_t kMeterFileId = 7001;
constexpr std::size_t kMeterFileSize = 24;

// The meters a file's bytes hold, or nothing for bytes the server cannot
// have written: not exactly 24 bytes, another id than 7001, or a meter
// below its default or past its cap.
std::optional<Meters> parseMeterFile(std::string_view bytes);
std::string meterFileBytes(const Meters& meters);

// A real-money play of totalBet credits grows every meter by a hundredth of
// it; carriedHundredths keeps what is short of a whole credit from one play
// to the next. No meter passes its cap.
void growMeters(Meters& meters, uint32_t& carriedHundredths, uint32_t totalBet);

}  // namespace reelhostNS::miniGames
