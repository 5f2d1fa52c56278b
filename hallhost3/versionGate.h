#pragma once
// Which lobby clients may log in: from version 3.2.0.9 up to a newest
// version that the preferences may raise but never lower below 3.2.0.9.
// A client outside the range is told the update package to install.

#include <cstdint>
#include <string>

namespace hallhostNS {

struct clientVersion {
  uint32_t major = 3, minor = 2, revision = 0, build = 9;

  static clientVersion unpack(uint32_t packed) {
    return {packed >> 24, (packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF};
  }
  uint32_t pack() const { return (major << 24) | ((minor & 0xFF) << 16) | ((revision & 0xFF) << 8) | (build & 0xFF); }
};

// The oldest accepted version and the default newest.
inline constexpr clientVersion kOldestClient{3, 2, 0, 9};

// Raises the limit from the preference section "Hallhost" (keys
// "maxClientMajor", "maxClientMinor", "maxClientRev", "maxClientBuild");
// empty values and values below 3.2.0.9's numbers change nothing.
void readClientVersionLimit(clientVersion& limit);

// The update package a client of that version and platform (2 Mac, 3
// Linux, else Windows) must install, or empty when it may log in.
std::string updatePackageFor(uint32_t packedVersion, uint16_t platform, clientVersion const& limit);

}  // namespace hallhostNS
