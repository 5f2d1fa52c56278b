/*
 * Reads and writes the one-line listing of a package's digest and size, and compares a package
 * file with the listing beside it. checkAgainstListing reads the listing, has parsePackageListing
 * take it apart, compares the names, and only then lets listFile hash the whole package. An empty
 * optional means failure from the parser and from listFile, but a match from checkAgainstListing,
 * whose string is the reason for a refusal.
 */
#include "packageListing.h"

#include <strings.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

#include "programFiles.h"

namespace lobbyClientNS {

namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The next field of blank-separated text, or empty at its end.
std::string_view nextField(std::string_view& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return text = {}, std::string_view{};
  std::size_t end = text.find_first_of(" \t", start);
  std::string_view field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  return field;
}

}  // namespace

std::optional<packageListing> parsePackageListing(std::string_view text) {
  if (text.size() > kLongestListing) return std::nullopt;
  std::size_t end = text.find('\n');
  if (end != std::string_view::npos) {
    if (text.find_first_not_of("\r\n", end) != std::string_view::npos) return std::nullopt;  // one line only
    text = text.substr(0, end);
  }
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // The declarators are initialized from left to right, and each call cuts its field off the front
  // of text, so their order is the order of the fields in the line.
  std::string_view digits = nextField(text), size = nextField(text), name = nextField(text);
  // At most 15 digits keep the size below 10^15, so the sum built below cannot overflow 64 bits.
  // The fourth call must find nothing, which also refuses a name with a blank in it.
  if (digits.size() != 2 * SHA256_DIGEST_SIZE || size.empty() || size.size() > 15 || name.empty() ||
      !nextField(text).empty())
    return std::nullopt;
  packageListing listing{{}, 0, std::string(name)};
  for (std::size_t i = 0; i < listing.digest.size(); ++i) {
    int high = hexValue(digits[2 * i]), low = hexValue(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half: "a7" gives 10 << 4 | 7, which is 167.
    listing.digest[i] = uint8_t(high << 4 | low);
  }
  for (char c : size) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    listing.size = listing.size * 10 + uint64_t(c - '0');
  }
  return listing;
}

std::string formatPackageListing(packageListing const& listing) {
  static char const kHex[] = "0123456789abcdef";
  std::string line;
  for (uint8_t byte : listing.digest) line += {kHex[byte >> 4], kHex[byte & 15]};
  return line + " " + std::to_string(listing.size) + " " + listing.name + "\n";
}

std::optional<packageListing> listFile(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  sha256Hasher hasher;
  uint64_t size = 0;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // many bytes arrived, so they are hashed before the loop tests the stream again.
    hasher.add(buffer.data(), std::size_t(in.gcount()));
    size += uint64_t(in.gcount());
  }
  // Reaching the end sets eof and fail but not bad, so only a real read error is refused here.
  if (in.bad()) return std::nullopt;
  return packageListing{hasher.finish(), size, file.filename().string()};
}

std::optional<std::string> checkAgainstListing(fs::path const& package) {
  fs::path listingPath = programFiles::made(programFiles::madeName::listing, package.string());
  std::string name = package.filename().string();
  std::ifstream listingFile(listingPath, std::ios::binary);
  std::string text;
  if (listingFile) {
    // One byte more than the limit is read, so a file that is too long arrives as 513 bytes and is
    // refused by the parser instead of being cut to a valid-looking line. A missing file leaves
    // text empty, which the parser refuses too.
    std::vector<char> bytes(kLongestListing + 1);
    listingFile.read(bytes.data(), std::streamsize(bytes.size()));
    text.assign(bytes.data(), std::size_t(listingFile.gcount()));
  }
  std::optional<packageListing> listing = parsePackageListing(text);
  if (!listing) return "the package " + name + " has no valid listing of its digest and size beside it";
  if (strcasecmp(listing->name.c_str(), name.c_str()) != 0)
    return "the listing beside the package " + name + " is for " + listing->name;
  std::optional<packageListing> found = listFile(package);
  if (!found || found->size != listing->size || found->digest != listing->digest)
    return "the package " + name + " does not match the digest and size listed for it";
  return std::nullopt;
}

}  // namespace lobbyClientNS
