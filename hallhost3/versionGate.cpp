/*
 * Takes the newest accepted version from the preferences, one number at a time, and compares a
 * client's unpacked version with it, answering a mismatch with a package name that ends in the
 * platform's suffix.
 */
#include "versionGate.h"

#include <cstdlib>
#include <tuple>

#include "qApp.h"

namespace hallhostNS {

namespace {

constexpr uint16_t kPlatformMac = 2;
constexpr uint16_t kPlatformLinux = 3;

const char* platformSuffix(uint16_t platform) {
  return platform == kPlatformMac ? ".Mac" : platform == kPlatformLinux ? ".Lnx" : "";
}

std::string digits(clientVersion const& v) {
  return std::to_string(v.major) + std::to_string(v.minor) + std::to_string(v.revision) + std::to_string(v.build);
}

}  // namespace

void readClientVersionLimit(clientVersion& limit) {
  struct Setting {
    const char* key;
    uint32_t clientVersion::*field;
    uint32_t least;
  } const settings[] = {
      {"maxClientMajor", &clientVersion::major, kOldestClient.major},
      {"maxClientMinor", &clientVersion::minor, kOldestClient.minor},
      {"maxClientRev", &clientVersion::revision, kOldestClient.revision},
      {"maxClientBuild", &clientVersion::build, kOldestClient.build},
  };
  for (Setting const& s : settings) {
    const char* text = qSh::qApp::app->getProfileString("Hallhost", s.key, "");
    if (!text || !*text) continue;
    long value = std::atol(text);
    // Each number is checked alone, and one out of range leaves its field unchanged; 255 is the
    // most a packed byte holds.
    if (value >= long(s.least) && value <= 255) limit.*s.field = uint32_t(value);
  }
}

std::string updatePackageFor(uint32_t packedVersion, uint16_t platform, clientVersion const& limit) {
  clientVersion v = clientVersion::unpack(packedVersion);
  // Sets both flags below, so a 2.x client gets a LobbyClientNew package, not one named by
  // versions.
  bool outsideMajor = v.major < 3 || v.major > limit.major;
  bool tooOld = outsideMajor || (v.major == 3 && (v.minor < 2 || (v.minor == 2 && v.revision == 0 && v.build < 9)));
  bool tooNew = outsideMajor || (v.major == limit.major && std::tie(v.minor, v.revision, v.build) >
                                                               std::tie(limit.minor, limit.revision, limit.build));
  if (!tooOld && !tooNew) return {};
  std::string suffix = platformSuffix(platform);
  if (tooNew) {
    bool veryOld = v.major <= 1 && v.minor <= 1 && v.revision < 6 && platform != kPlatformMac;
    return (veryOld ? "LobbyClientNew2" : "LobbyClientNew") + suffix + ".SUI";
  }
  return "LobbyClient" + digits(v) + digits(limit) + suffix + ".SUI";
}

}  // namespace hallhostNS
