// What the download site lists for a package: its SHA-256 digest and its
// size, in a small file of its own beside it ("<package>.sha256", one line
// "DIGEST SIZE NAME": 64 hexadecimal digits, the size in decimal, the
// package's file name). The listing travels apart from the package, so a
// package damaged on the way, or cut short, does not match it; the lobby
// checks what it receives against it, and the updater checks the package
// again before it installs anything.
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lobbyClientNS {

// A listing is one short line; anything longer is not one.
inline constexpr std::size_t kLongestListing = 512;

using sha256Digest = std::array<uint8_t, SHA256_DIGEST_SIZE>;

struct packageListing {
  sha256Digest digest;
  uint64_t size;
  std::string name;
};

// The listing in `text`, or nothing when it is not one line of the form
// above (a CR before the line end is allowed).
std::optional<packageListing> parsePackageListing(std::string_view text);
// The listing's line for a package (for the tools and tests that make one).
std::string formatPackageListing(packageListing const& listing);

// SHA-256 over bytes as they come.
class sha256Hasher {
 public:
  sha256Hasher() { sha256_init(&context_); }
  void add(void const* bytes, std::size_t size) { sha256_update(&context_, size, static_cast<uint8_t const*>(bytes)); }
  sha256Digest finish() {
    sha256Digest digest;
    sha256_digest(&context_, digest.size(), digest.data());
    return digest;
  }

 private:
  sha256_ctx context_;
};

// The listing of a file as it stands (its name, size and digest), or
// nothing when it cannot be read.
std::optional<packageListing> listFile(std::filesystem::path const& file);

// Checks the package file against the listing beside it; the reason it
// does not match (no listing, another name, another size or digest), or
// nothing when it matches.
std::optional<std::string> checkAgainstListing(std::filesystem::path const& package);

}  // namespace lobbyClientNS
