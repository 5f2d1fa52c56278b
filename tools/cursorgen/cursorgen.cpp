// Writes the framework's built-in archive of standard cursors from their
// drawings in cursors.txt. The framework library embeds the archive, so
// this tool cannot use the library's own archive writer: it writes the
// archive format directly, items stored uncompressed.
//
//   cursorgen DRAWINGS ARCHIVE

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "toolUsage.h"

namespace {

// Rows may differ in length. The width is that of the longest row, and at() reads '.' past the end
// of a shorter one, so trailing dots can be left out of a drawing. y must be below height(), as it
// is not checked.
struct cursorDrawing {
  std::string name;
  int hotX = 0, hotY = 0;
  std::vector<std::string> rows;
  int width() const {
    std::size_t w = 0;
    for (auto const& r : rows) w = std::max(w, r.size());
    return int(w);
  }
  int height() const { return int(rows.size()); }
  char at(int x, int y) const {
    std::string const& r = rows[std::size_t(y)];
    return std::size_t(x) < r.size() ? r[std::size_t(x)] : '.';
  }
};

using bytes = std::vector<uint8_t>;

// Low byte first; bits above the lower 16 are dropped.
void put16(bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A "cursor NAME X Y" line starts a drawing and the lines after it are its rows, until the next
// such line. A row before the first cursor line, or any character other than 'X', 'o' and '.',
// fails the whole file; that includes a carriage return at a line's end. The count must come to
// exactly nine.
bool readDrawings(char const* path, std::vector<cursorDrawing>& cursors) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("cursor ", 0) == 0) {
      cursorDrawing c;
      std::istringstream fields(line.substr(7));
      if (!(fields >> c.name >> c.hotX >> c.hotY)) return false;
      cursors.push_back(c);
      continue;
    }
    if (cursors.empty()) return false;
    for (char ch : line)
      if (ch != 'X' && ch != 'o' && ch != '.') return false;
    cursors.back().rows.push_back(line);
  }
  return cursors.size() == 9;
}

// One stored item: its length word, then the body.
bytes item(bytes const& body) {
  // The length word counts as part of the payload: a body of 10 bytes gives a payload of 14, both
  // lengths say 14, and the item takes 12 + 14 = 26 bytes.
  bytes payload;
  put32(payload, uint32_t(body.size()));
  payload.insert(payload.end(), body.begin(), body.end());
  bytes stored;
  put32(stored, uint32_t(payload.size()));  // unpacked length
  put32(stored, uint32_t(payload.size()));  // stored length
  put32(stored, 0);                         // method: stored
  stored.insert(stored.end(), payload.begin(), payload.end());
  return stored;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: cursorgen DRAWINGS ARCHIVE\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 3 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::vector<cursorDrawing> cursors;
  if (!readDrawings(argv[1], cursors)) {
    std::fprintf(stderr, "cursorgen: %s does not hold nine well-formed cursors\n", argv[1]);
    return 1;
  }
  // Nine cursor entries, then each cursor's mask as an alpha entry.
  constexpr uint32_t kTocStart = 10, kTocEntry = 12;
  std::size_t count = cursors.size() * 2;
  bytes archive = {'S', 'u', 'I', 't'};
  put32(archive, 0x00010001);
  put16(archive, uint32_t(count));
  // The 4 + 4 + 2 bytes written so far fill kTocStart. Space for the table is reserved now because
  // items are appended behind it: with 18 entries the first item lies at 10 + 12 * 18 = 226.
  archive.resize(kTocStart + kTocEntry * count);
  bytes toc;
  // Adds one 12-byte table entry and its item. The offset has to be taken before the item is
  // appended, while the archive's size is still the item's start.
  auto addEntry = [&](uint16_t type, uint16_t alphaIndex, cursorDrawing const& c, bytes const& body) {
    put32(toc, uint32_t(archive.size()));
    put16(toc, type);
    put16(toc, alphaIndex);
    put16(toc, uint32_t(c.width()));
    put16(toc, uint32_t(c.height()));
    bytes stored = item(body);
    archive.insert(archive.end(), stored.begin(), stored.end());
  };
  constexpr uint16_t kCursorType = 8, kAlphaType = 2;
  for (std::size_t i = 0; i < cursors.size(); ++i) {
    cursorDrawing const& c = cursors[i];
    bytes body;
    put16(body, uint32_t(c.hotX));
    put16(body, uint32_t(c.hotY));
    // 'X' and '.' both become 0x0000 here; only the mask written further down tells a black pixel
    // from a transparent one.
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) put16(body, c.at(x, y) == 'o' ? 0x7FFF : 0x0000);
    // Cursor i names entry 9 + i as its mask, which holds only because the loop below adds the
    // masks after all cursors and in the same order.
    addEntry(kCursorType, uint16_t(cursors.size() + i), c, body);
  }
  for (cursorDrawing const& c : cursors) {
    bytes mask;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) mask.push_back(c.at(x, y) == '.' ? 0 : 255);
    addEntry(kAlphaType, 0, c, mask);
  }
  // Fits the reserved space exactly, since the two loops add one entry per cursor each, matching
  // count.
  std::copy(toc.begin(), toc.end(), archive.begin() + kTocStart);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<char const*>(archive.data()), std::streamsize(archive.size()));
  if (!out) {
    std::fprintf(stderr, "cursorgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
