#pragma once
// The five meters of model 7001 and their file, "N7001.dat" in the server's
// data folder: little-endian u32 values, the machine id 7001 and then the
// five meters in order (24 bytes).
//
// The meters are shared by every player of the model on this server. The
// client grows them and reports them in every play; the server keeps them
// and takes a reported value only within bounds (acceptedMeter), so a
// client cannot set a meter it did not play up.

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

constexpr const char* kMeterFileName = "N7001.dat";
constexpr uint32_t kMeterFileId = 7001;
constexpr std::size_t kMeterFileSize = 24;

// The meters a file's bytes hold, or nothing for a file that is empty,
// short, or does not begin with 7001 (the caller then keeps the defaults).
std::optional<Meters> parseMeterFile(std::string_view bytes);
std::string meterFileBytes(const Meters& meters);

// The meters of the file at path; the defaults when it is missing,
// unreadable or not a meter file of this model.
Meters readMeterFile(const std::string& path);
// Replaces the file atomically; false (and the file as it was) on failure.
bool writeMeterFile(const std::string& path, const Meters& meters);

// The value meter k takes when a client reports `proposed` in a play of
// `totalBet` credits: the reported value when it lies within the meter's
// default and limit and grows the current value by at most the total bet
// (or restarts the meter at its default); otherwise the current value.
uint32_t acceptedMeter(int meter, uint32_t current, uint32_t proposed, uint32_t totalBet);

}  // namespace reelhostNS::miniGames
