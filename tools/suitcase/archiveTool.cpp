/*
 * Turns text manifests into archives and animation streams, and lists or extracts what such files
 * hold. Manifest lines pass one by one to a handler: for archives it feeds a packer in line order,
 * for streams it fills a structure that animWriter turns into bytes at the end. Listing walks the
 * raw bytes with a bounds-checked cursor, while extraction lets the library decode, after an
 * entry's place in the file has been checked. Errors of the library are caught at the outer
 * functions and reported again with the archive's name.
 */
#include "archiveTool.h"

#include "animWriter.h"
#include "pictureFile.h"

#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "qAlphaMap.h"
#include "qAnimStream.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qColor.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSprite.h"
#include "qSuitCase.h"

namespace suitcaseTool {

using namespace qSh;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- manifest

struct Named {
  char const* word;
  tocEntry::scObjType type;
};

// Kinds whose file goes into the archive byte for byte. The plain "data" kind is not here because
// its line also carries a type number.
constexpr Named kRawItems[] = {
    {"wav", tocEntry::sound},          {"ogg", tocEntry::vorbisSound},   {"speex", tocEntry::speexSound},
    {"jpeg", tocEntry::jpegImage},     {"palette", tocEntry::palette},   {"dialog", tocEntry::dialog},
    {"menu", tocEntry::menu},          {"page", tocEntry::pageText},     {"theme", tocEntry::themeParams},
    {"identifiers", tocEntry::identifiers}, {"qsa", tocEntry::qsaControl},
};

struct SoundKind {
  char const* word;
  animWriter::soundKind kind;
};
// The manifest word ogg selects the vorbis kind; the other two words match their kinds.
constexpr SoundKind kSoundKinds[] = {{"wav", animWriter::wav}, {"ogg", animWriter::vorbis}, {"speex", animWriter::speex}};

struct PixelKind {
  char const* word;
  animWriter::pixelKind kind;
};
constexpr PixelKind kPixelKinds[] = {{"pal8", animWriter::pal8},     {"rgb555", animWriter::rgb555},
                                     {"jpeg", animWriter::jpeg},     {"argb32", animWriter::argb32},
                                     {"bgr24", animWriter::bgr24}};

// The lines of a QSA manifest that describe the control stream.
bool animLine(std::string const& word) {
  // In a QSA manifest these words belong to the control stream, so "data" there is a frame and not
  // an archive item.
  for (char const* w : {"size", "frametime", "flags", "objects", "data", "command"})
    if (word == w) return true;
  return false;
}

// Keeps the objects given to the packer until it has written them.
struct Holdings {
  // Each pointer is one reference owned by this struct and released once, when it goes out of
  // scope, on success and on failure alike.
  std::vector<qBitmap*> bitmaps;
  std::vector<qAlphaMap*> maps;
  std::vector<qFont*> fonts;
  ~Holdings() {
    for (qBitmap* b : bitmaps) b->release();
    for (qAlphaMap* m : maps) m->release();
    for (qFont* f : fonts) f->release();
  }
};

// The glyph strip and its edges: the first edge 0, one more edge than glyphs.
qFont* bitmapFont(fs::path const& stripPath, std::istringstream& words) {
  int baseline = 0;
  if (!(words >> baseline)) failWith("bitmapfont needs a baseline and the glyph edges");
  std::vector<int> edges;
  for (int edge; words >> edge;) edges.push_back(edge);
  qAlphaMap* strip = alphaOf(readPng(stripPath));
  // At least two edges are needed for one glyph. The upper limit of 0x10000 edges keeps the glyph
  // count, one less, within 16 bits.
  bool ordered = edges.size() >= 2 && edges.size() <= 0x10000;
  // The first edge is compared with 0 and each later one with the edge before it; equal edges pass
  // and make a glyph of no width. Edges 0 5 9 give two glyphs, 5 and 4 wide.
  for (size_t i = 0; i < edges.size() && ordered; ++i)
    ordered = edges[i] >= (i ? edges[i - 1] : 0) && edges[i] <= strip->getSize().width();
  if (!ordered) {
    // The strip has no owner that would release it during the throw, so it is released by hand
    // first.
    strip->release();
    failWith("glyph edges must rise within the strip's width");
  }
  // The table is handed to the font and is not freed here.
  auto* table = static_cast<uint16_t*>(qMemory::malloc(edges.size() * sizeof(uint16_t)));
  for (size_t i = 0; i < edges.size(); ++i) table[i] = uint16_t(edges[i]);
  auto* font = new qFont(strip, uint16_t(edges.size() - 1), uint16_t(baseline), table);
  strip->release();
  return font;
}

void packLine(qSuitCasePacker& packer, Holdings& held, std::istringstream& words, std::string const& word,
              fs::path const& folder) {
  // The second word is a file name for most kinds, but an entry index for "shared", which makes no
  // use of the path.
  std::string file;
  words >> file;
  fs::path path = folder / file;
  for (Named const& named : kRawItems)
    if (word == named.word) {
      Bytes data = readFile(path);
      packer.add(data.data(), uint32_t(data.size()), named.type);
      return;
    }
  if (word == "picture16" || word == "picture32") {
    Image image = readPicture(folder, file);
    // The bitmap is put into the holdings before the packer sees it, so it is released even if
    // adding it throws, and it stays alive until after the commit.
    held.bitmaps.push_back(word == "picture16" ? picture16(image) : picture32(image));
    packer.add(held.bitmaps.back());
  } else if (word == "alpha") {
    held.maps.push_back(alphaOf(readPng(path)));
    packer.add(held.maps.back());
  } else if (word == "shared") {
    int index = std::stoi(file);
    std::string mask;
    qAlphaMap* alpha = nullptr;
    // The mask is optional; without one the packer gets a null alpha map.
    if (words >> mask) {
      held.maps.push_back(alphaOf(readPng(folder / mask)));
      alpha = held.maps.back();
    }
    packer.addShared(index, alpha);
  } else if (word == "bitmapfont") {
    held.fonts.push_back(bitmapFont(path, words));
    packer.add(held.fonts.back());
  } else if (word == "truetype") {
    // These values stand when the line ends early: a file name alone gives 12 points and face 0,
    // and a single number sets the points.
    int points = 12, face = 0;
    words >> points >> face;
    Bytes data = readFile(path);
    uint8_t options[24] = {};
    packer.addTrueType(data.data(), uint32_t(data.size()), uint16_t(points), uint16_t(face), 1000, 1000, options);
  } else if (word == "data") {
    // A line without a type number stores the file as the ordinary data type.
    int type = tocEntry::data;
    words >> type;
    Bytes data = readFile(path);
    packer.add(data.data(), uint32_t(data.size()), tocEntry::scObjType(type));
  } else {
    failWith("unknown item kind \"" + word + "\"");
  }
}

// ---------------------------------------------------------------- extracting

std::string absolute(std::string const& path) { return fs::absolute(path).lexically_normal().string(); }

// Reads little-endian values from a file in memory; running past its end
// is reported as damage.
struct cursor {
  Bytes const& bytes;
  size_t at = 0;
  void need(size_t count) const {
    // The count is compared with the bytes left, not added to the position, so a huge count from a
    // damaged file cannot wrap the sum.
    if (bytes.size() - at < count) failWith("damaged at byte " + std::to_string(at));
  }
  uint32_t u16() {
    // Checked before the position moves, so the error names the byte where the value starts.
    need(2);
    at += 2;
    return bytes[at - 2] | bytes[at - 1] << 8;
  }
  uint32_t u32() {
    // The low half is read in a statement of its own because the operands of | may be evaluated in
    // either order, and each read moves the position.
    uint32_t low = u16();
    return low | u16() << 16;
  }
  void skip(size_t count) {
    need(count);
    at += count;
  }
  // An archive item; returns its unpacked length.
  uint32_t item() {
    // Declarators are evaluated left to right, so the two lengths are read in file order. Many
    // reads in this code rely on that.
    uint32_t unpacked = u32(), stored = u32();
    // The packing method is passed over; the stored length alone says where the item ends.
    u32();
    skip(stored);
    return unpacked;
  }
};

void listSound(cursor& in, std::ostream& out) {
  in.u32();
  uint32_t kind = in.u16(), loop = in.u16();
  in.skip(4);
  // The printed size includes the payload's length word: a sound file of 100 bytes shows as 104.
  out << "sound kind " << kind << (loop ? " looping" : "") << ", " << in.item() << " bytes";
}

void listStream(Bytes const& file, std::ostream& out) {
  // Starts behind the four magic bytes, which the caller has already matched.
  cursor in{file, 4};
  uint32_t version = in.u32(), frameTime = in.u32(), frames = in.u32(), flags = in.u32();
  uint32_t width = in.u16(), height = in.u16(), sounds = in.u32();
  out << "animation stream version 0x" << std::hex << version << std::dec << ", " << width << "x" << height << ", "
      << frames << " frames of " << frameTime << " ms, flags " << flags << ", " << sounds << " global sounds\n";
  for (uint32_t i = 0; i < sounds && i < 50; ++i) {
    out << "global " << i << ": ";
    listSound(in, out);
    out << "\n";
  }
  for (uint32_t f = 0; f < frames; ++f) {
    // The record's length counts from here, its own word included, so the start is kept for the
    // jump to the next frame.
    size_t start = in.at;
    uint32_t length = in.u32();
    out << "frame " << f << ": " << length << " bytes";
    if (in.u32()) {
      out << ", ";
      listSound(in, out);
    }
    uint32_t images = in.u32();
    out << ", " << images << " images\n";
    // At most 32 images are listed; the jump at the end of the frame passes over the rest.
    for (uint32_t i = 0; i < images && i < 32; ++i) {
      uint32_t x = in.u16(), y = in.u16();
      in.skip(8);
      uint32_t kind = in.u16(), alpha = in.u16(), w = in.u16(), h = in.u16();
      in.item();
      // The alpha plane is an item of its own behind one extra word, and both must be consumed for
      // the next image to line up.
      if (alpha) in.u32(), in.item();
      out << "  image " << i << " at " << x << "," << y << ": kind " << kind << ", " << w << "x" << h
          << (alpha ? " with alpha" : "") << "\n";
    }
    // A record holds at least its length and the sound word. A length of 0 would also make the
    // loop read the same record again for each remaining frame.
    if (length < 8) failWith("frame " + std::to_string(f) + " is damaged");
    // The next frame is found from the stated length and not from where the parsing stopped.
    in.at = start;
    in.skip(length);
  }
}

// The frames of a QSA control stream (the payload of entry 0).
void listControl(Bytes const& payload, std::ostream& out) {
  // Skips the payload's length word and the zero word that opens the control data.
  cursor in{payload, 8};
  uint32_t objects = in.u16(), width = in.u16(), height = in.u16(), frameTime = in.u32();
  in.skip(8);
  uint32_t flags = in.u32(), frames = in.u16();
  out << "QSA control: " << width << "x" << height << ", " << objects << " objects, " << frames << " frames of "
      << frameTime << " ms, flags " << flags << "\n";
  // One word per frame lies between the header and the frame records.
  in.skip(4 * size_t(frames));
  for (uint32_t f = 0; f < frames; ++f) {
    uint32_t w[10];
    for (uint32_t& word : w) word = in.u16();
    char line[160];
    // The casts to int16_t bring the sign back: a stored 0xFFFF is shown as -1. Words 1 and 4 are
    // not shown.
    std::snprintf(line, sizeof line, "frame %u: %s flags 0x%03x col %d row %d next %d alt %d/%d", f,
                  w[0] & 0x100 ? "command" : "data", w[0], int16_t(w[2]), int16_t(w[3]), int16_t(w[5]),
                  int16_t(w[6]), int16_t(w[7]));
    out << line;
    // Bit 0x100 decides the layout of what follows: five words and two bytes for a command, a
    // counted list of objects for data.
    if (w[0] & 0x100) {
      int16_t v[5];
      for (int16_t& word : v) word = int16_t(in.u16());
      in.skip(2);
      out << " verb " << v[0] << " a " << v[1] << " b " << v[2] << " verb2 " << v[3] << " a2 " << v[4];
    } else {
      out << " base " << int16_t(w[8]) << " sound " << int16_t(w[9]);
      uint32_t count = in.u16();
      for (uint32_t i = 0; i < count; ++i) {
        int e = int16_t(in.u16()), x = int16_t(in.u16()), y = int16_t(in.u16());
        out << " obj " << e << "," << x << "," << y;
      }
    }
    out << "\n";
    uint32_t trailing = in.u16();
    // A count other than zero is followed by one byte more than it says, so a count of 3 skips 4
    // bytes.
    if (trailing) in.skip(trailing + 1);
  }
}

// The size is tested first so that the comparison stays inside a file shorter than four bytes.
bool isStream(Bytes const& file) { return file.size() >= 4 && std::memcmp(file.data(), "StM2", 4) == 0; }

// Frame n of a stream as the stream shows it: its pictures over each other
// on a transparent picture of the stream's size.
void extractStreamFrame(std::string const& streamPath, int frame, std::string const& outPath) {
  auto* stream = new qAnimStream(absolute(streamPath).c_str(), nullptr, 0, 0);
  // Releases the stream on each way out, including the throws below.
  std::unique_ptr<qAnimStream, void (*)(qAnimStream*)> owner(stream, [](qAnimStream* s) { s->release(); });
  if (frame < 0 || frame >= stream->getFrameCount())
    failWith(streamPath + ": the stream has no frame " + std::to_string(frame));
  stream->start();
  // A seek that returns false is still accepted when the stream already stands on the wanted
  // frame.
  if (!stream->seekFrame(frame) && stream->getCurFrame() != frame)
    failWith(streamPath + ": frame " + std::to_string(frame) + " cannot be read: the stream is cut short or damaged");
  qSize<short> size = stream->getSize();
  qBitmap* canvas = qBitmap::create(size, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  if (!canvas) failWith(streamPath + ": the stream is too large to extract");
  canvas->setAlphaValid(true);
  // Sprites are drawn in index order, so a later one lies over an earlier one; empty and hidden
  // sprites are left out.
  for (int i = 0; i < qAnimStream::kMaxSprites; ++i) {
    qSprite* sprite = stream->getSprite(i);
    qBitmap* picture = sprite->getBitmap();
    if (picture && sprite->isVisible())
      canvas->copyFrom(*picture, {0, 0}, sprite->getPosition(), picture->getSize());
  }
  // The pixels are copied out before the canvas is released, and the size was copied earlier.
  Bytes pixels = bitmapPixels(*canvas);
  canvas->release();
  writePng(outPath, uint32_t(size.width()), uint32_t(size.height()), pixels, false);
}

char const* typeName(uint16_t type) {
  // The position in this list is the type number, so names must not be moved or removed. The
  // prefix "unused" has a meaning too: knownType rejects types by it, here 18 and 21.
  static char const* const names[] = {
      "image8Bit", "image16Bit", "alphaMap", "sound", "data", "palette", "pageText", "font", "cursor",
      "identifiers", "dialog", "menu", "qsaControl", "jpegImage", "sharedImage", "themeParams",
      "trueTypeDescriptor", "trueTypeFile", "unused18", "data19", "data20", "unused21", "speexSound",
      "vorbisSound", "image32Bit", "image24Bit"};
  return type < std::size(names) ? names[type] : "unknown";
}

// The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or more
// would shift into the sign bit.
uint32_t le32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool knownType(uint16_t type) { return std::strcmp(typeName(type), "unknown") != 0 && std::strncmp(typeName(type), "unused", 6) != 0; }

// The pictures whose size the table of contents gives, as the loader takes it.
bool sizedByTable(uint16_t type) {
  // A jpegImage entry is not among these, so the table's size for it goes unchecked.
  for (auto sized : {tocEntry::image8Bit, tocEntry::image16Bit, tocEntry::alphaMap, tocEntry::cursor,
                     tocEntry::image32Bit, tocEntry::image24Bit})
    if (type == sized) return true;
  return false;
}

// Why an entry cannot be what the table of contents says, or empty: an item
// lies whole in the file after the table (the header, then 12 bytes an
// entry), is stored or packed, and a picture has a size a picture can have.
std::string entryDamage(Bytes const& file, qSuitCase const& archive, int index) {
  tocEntry const& e = archive.getEntry(index);
  if (!knownType(e.type)) return "has the unknown type " + std::to_string(e.type);
  // For a shared picture the offset is an entry index, not a byte position, so this case must come
  // before the position checks. An entry may not share itself; whether the shared entry is sound
  // is left to the caller.
  if (e.type == tocEntry::sharedImage) {
    if (e.offset < uint32_t(archive.getCount()) && e.offset != uint32_t(index)) return {};
    return "shares entry " + std::to_string(e.offset) + ", which the archive does not have";
  }
  // With three entries the table ends at 10 + 12 * 3 = 46, the lowest offset an item can have.
  uint64_t const tableEnd = 10 + 12 * uint64_t(archive.getCount());
  if (e.offset < tableEnd) return "lies inside the table of contents: the archive's header is damaged";
  // The item's 12-byte header must fit before it is read below; the 64-bit sum keeps an offset
  // near the 32-bit limit from wrapping.
  if (uint64_t(e.offset) + 12 > file.size())
    return "lies outside the archive (at byte " + std::to_string(e.offset) + " of " + std::to_string(file.size()) +
           "): the file is cut short or damaged";
  uint8_t const* header = &file[e.offset];
  // Method 0 is stored and 1 is packed.
  if (le32(header + 8) > 1) return "has the unknown packing method " + std::to_string(le32(header + 8));
  // An item at 46 with 100 stored bytes ends at 46 + 12 + 100 = 158, which may equal the file's
  // size but not exceed it.
  uint64_t const end = uint64_t(e.offset) + 12 + le32(header + 4);
  if (end > file.size())
    return "runs past the end of the archive (to byte " + std::to_string(end) + " of " + std::to_string(file.size()) +
           "): the file is cut short or damaged";
  if (sizedByTable(e.type) && (e.width > 0x7FFF || e.height > 0x7FFF))
    return "claims " + std::to_string(e.width) + "x" + std::to_string(e.height) +
           " pixels, more than a picture can have: the table of contents is damaged";
  return {};
}


}  // namespace

application::application() {
  // The 0 leaves a value already in the environment alone, so a caller can choose another backend.
  // It is set before the library starts.
  setenv("KESTOVAR_BACKEND", "headless", 0);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
}

application::~application() {
  // Takes down in the reverse order of the constructor: the application first, then the library.
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

namespace {

// Calls the handler with the first word and the rest of every manifest line
// that holds one; errors name the line.
template <class Handler>
void forEachLine(std::string const& manifestPath, Handler handle) {
  std::ifstream manifest(manifestPath);
  if (!manifest) failWith("cannot read " + manifestPath);
  std::string line;
  for (int number = 1; std::getline(manifest, line); ++number) {
    // Everything from the first # is dropped, even inside a file name; without one, find returns
    // npos and the whole line stays.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    // Blank lines and pure comments are skipped but still counted, so reported numbers match the
    // file.
    if (!(words >> word)) continue;
    try {
      // The stream stands just behind the first word, so the handler reads on from there.
      handle(word, words);
    } catch (std::exception const& e) {
      failWith(manifestPath + ":" + std::to_string(number) + ": " + e.what());
    }
  }
}

uint32_t number(std::istringstream& words) {
  std::string word;
  if (!(words >> word)) failWith("a number is missing");
  // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal: 0x10 is 16 and 010 is 8.
  return uint32_t(std::stoul(word, nullptr, 0));
}

// The header lines of an animation manifest; false for another word.
bool headerLine(std::string const& word, std::istringstream& words, uint16_t& width, uint16_t& height,
                uint32_t& frameTime, uint32_t& flags) {
  if (word == "size") {
    width = uint16_t(number(words));
    height = uint16_t(number(words));
  } else if (word == "frametime") {
    frameTime = number(words);
  } else if (word == "flags") {
    flags = number(words);
  } else {
    return false;
  }
  return true;
}

void packManifestInto(std::string const& manifestPath, std::string const& outputPath,
                      std::string const& archivePath, Bytes const* control) {
  // File names in a manifest are relative to the manifest's own folder, not to the current
  // directory.
  fs::path folder = fs::absolute(manifestPath).parent_path();
  // Declared before the packer and therefore destroyed after it, so the packer never outlives the
  // objects it was given.
  Holdings held;
  try {
    qSuitCasePacker packer(outputPath.c_str());
    // The control stream goes in ahead of the manifest's lines and so becomes entry 0, where
    // listing looks for it.
    if (control) packer.add(control->data(), uint32_t(control->size()), tocEntry::qsaControl);
    forEachLine(manifestPath, [&](std::string const& word, std::istringstream& words) {
      if (word == "version") {
        packer.setVersion(number(words));
      } else if (control && word == "xform") {
        // The three numbers are read in this order and cut to one byte each.
        uint32_t red = number(words), green = number(words), blue = number(words);
        Bytes form = animWriter::tintXForm(uint8_t(red), uint8_t(green), uint8_t(blue));
        packer.add(form.data(), uint32_t(form.size()), tocEntry::data20);
      } else if (!control || !animLine(word)) {
        packLine(packer, held, words, word, folder);
      }
    });
    packer.commit();
  } catch (qError const& e) {
    // Names the archive asked for instead of the temporary file.
    failWith(archivePath + ": " + e.getMessage());
  }
}

// Packs into a temporary file beside the archive and renames it over the
// archive only once everything is written: a manifest that fails half-way
// leaves the old archive (or none) rather than a truncated one.
void packManifest(std::string const& manifestPath, std::string const& archivePath, Bytes const* control) {
  std::string partial = absolute(archivePath) + ".partial";
  try {
    packManifestInto(manifestPath, partial, archivePath, control);
    // Inside the try block, so a failed rename also removes the temporary file.
    fs::rename(partial, archivePath);
  } catch (...) {
    // The form of remove that takes an error code does not throw, so a failed cleanup cannot
    // replace the error being passed on.
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
}

}  // namespace

void pack(std::string const& manifestPath, std::string const& archivePath) {
  packManifest(manifestPath, archivePath, nullptr);
}

void packQsa(std::string const& manifestPath, std::string const& archivePath) {
  animWriter::qsaControl control;
  // First of two passes over the manifest: this one collects the control stream and ignores the
  // words it does not know, which the packing pass then handles or rejects.
  forEachLine(manifestPath, [&](std::string const& word, std::istringstream& words) {
    if (headerLine(word, words, control.width, control.height, control.frameTime, control.flags)) return;
    if (word == "objects") {
      control.objects = uint16_t(number(words));
    } else if (word == "data" || word == "command") {
      std::string rest;
      // The rest of the line goes to the frame parser unsplit. Frames keep the order of their
      // lines.
      std::getline(words, rest);
      control.frames.push_back(animWriter::parseQsaFrame(word, rest));
    }
  });
  Bytes bytes = animWriter::controlBytes(control);
  packManifest(manifestPath, archivePath, &bytes);
}

void packStream(std::string const& manifestPath, std::string const& streamPath) {
  fs::path folder = fs::absolute(manifestPath).parent_path();
  animWriter::stream animation;
  auto soundOf = [&](std::istringstream& words) {
    std::string kind, file, loop;
    // The third word is optional, and any text other than "loop" there means no looping.
    words >> kind >> file >> loop;
    auto at = std::find_if(std::begin(kSoundKinds), std::end(kSoundKinds),
                           [&](SoundKind const& k) { return kind == k.word; });
    if (at == std::end(kSoundKinds)) failWith("a sound is wav, ogg or speex, not \"" + kind + "\"");
    return animWriter::sound{at->kind, loop == "loop", readFile(folder / file)};
  };
  forEachLine(manifestPath, [&](std::string const& word, std::istringstream& words) {
    if (headerLine(word, words, animation.width, animation.height, animation.frameTime, animation.flags)) return;
    if (word == "frame") {
      // Opens a frame; the sound and image lines that follow belong to it until the next one.
      animation.frames.emplace_back();
    } else if (word == "sound" && animation.frames.empty()) {
      // A sound ahead of the first frame is global.
      animation.globals.push_back(soundOf(words));
    } else if (word == "sound") {
      // A frame holds one sound, so a second sound line in the same frame replaces the first.
      animation.frames.back().effect = soundOf(words);
    } else if (word == "image" && !animation.frames.empty()) {
      animWriter::picture image;
      image.x = uint16_t(number(words));
      image.y = uint16_t(number(words));
      std::string kind, source;
      words >> kind >> source;
      auto at = std::find_if(std::begin(kPixelKinds), std::end(kPixelKinds),
                             [&](PixelKind const& k) { return kind == k.word; });
      if (at == std::end(kPixelKinds)) failWith("unknown pixel kind \"" + kind + "\"");
      image.kind = at->kind;
      Image picture = readPicture(folder, source);
      image.width = picture.width, image.height = picture.height, image.bgra = std::move(picture.bgra);
      for (std::string option; words >> option;) {
        // One comparison picks both the member and its value: "alpha" sets alpha to true, while
        // "stored" sets compress to false.
        if (option != "alpha" && option != "stored") failWith("unknown image option \"" + option + "\"");
        (option == "alpha" ? image.alpha : image.compress) = option == "alpha";
      }
      animation.frames.back().images.push_back(std::move(image));
    } else {
      failWith("unknown line \"" + word + "\"");
    }
  });
  // The stream is written only after the whole manifest has been read, so an error in a line
  // leaves an existing file as it was.
  Bytes bytes = animWriter::streamBytes(animation);
  writeFile(streamPath, bytes.data(), bytes.size());
}

void list(std::string const& archivePath, std::ostream& out) {
  // The raw bytes are kept beside the opened archive because the item headers are read from them
  // directly.
  Bytes file = readFile(archivePath);
  if (isStream(file)) return listStream(file, out);
  try {
    qSuitCase archive(absolute(archivePath).c_str());
    out << "version " << archive.getVersion() << ", " << archive.getCount() << " entries\n";
    out << "index type                   size       alpha  unpacked    stored  method\n";
    int damaged = 0;
    std::string firstDamage;
    for (int i = 0; i < archive.getCount(); ++i) {
      tocEntry const& e = archive.getEntry(i);
      char line[160];
      std::snprintf(line, sizeof line, "%5d %2u %-19s %5ux%-5u %5u", i, unsigned(e.type), typeName(e.type),
                    unsigned(e.width), unsigned(e.height), unsigned(e.alphaIndex));
      out << line;
      // This check must come before the header is read below, since it proves that the offset and
      // its 12 bytes lie in the file.
      if (std::string why = entryDamage(file, archive, i); !why.empty()) {
        out << "  damaged: " << why << "\n";
        if (damaged++ == 0) firstDamage = "entry " + std::to_string(i) + " " + why;
      } else if (e.type == tocEntry::sharedImage) {
        out << "  shares entry " << e.offset << "\n";
      } else {
        uint8_t const* header = &file[e.offset];
        std::snprintf(line, sizeof line, " %9u %9u %7u\n", le32(header), le32(header + 4), le32(header + 8));
        out << line;
      }
    }
    // Damage is reported after the loop, so the full table is printed before the call fails.
    if (damaged > 0)
      failWith(archivePath + ": " + std::to_string(damaged) + " of " + std::to_string(archive.getCount()) +
               " entries are damaged; the first, " + firstDamage);
    // Reached only when no entry is damaged.
    if (archive.getCount() > 0 && archive.getEntry(0).type == tocEntry::qsaControl) {
      std::unique_ptr<qIMemFile> control(archive.loadBlob(0));
      if (control) listControl(Bytes(control->getDataPtr(), control->getEODPtr()), out);
    }
  } catch (qError const& e) {
    failWith(archivePath + ": " + e.getMessage());
  }
}

void extract(std::string const& archivePath, int index, std::string const& outPath, bool raw) {
  try {
    Bytes const file = readFile(archivePath);
    // For a stream the index is a frame number; for an archive it is an entry number.
    if (!raw && isStream(file)) return extractStreamFrame(archivePath, index, outPath);
    qSuitCase archive(absolute(archivePath).c_str());
    if (index < 0 || index >= archive.getCount())
      failWith("there is no entry " + std::to_string(index) + ": the archive holds " +
               std::to_string(archive.getCount()) + " entries");
    // A shared picture is read from the entry it shares.
    for (int entry : {index, int(archive.getEntry(index).offset)}) {
      // The first round checks the entry itself. For a shared picture this also proves its offset
      // to be a valid index, which the second round then uses.
      if (std::string why = entryDamage(file, archive, entry); !why.empty())
        failWith(archivePath + ": entry " + std::to_string(entry) + " " + why);
      // For other types the offset is a byte position and must not be taken as an entry, so the
      // loop ends here.
      if (archive.getEntry(index).type != tocEntry::sharedImage) break;
    }
    auto unreadable = [&](char const* what) {
      failWith(archivePath + ": entry " + std::to_string(index) + " cannot be read: its data does not decode as " +
               what);
    };
    qSuitCase::objType type = archive.getType(index);
    if (!raw && type == qSuitCase::alphaMap) {
      qAlphaMap* map = archive.loadAlpha(index, false);
      if (!map) unreadable("an alpha map");
      // One byte per pixel, copied before the map is released.
      Bytes values(map->getData(), map->getData() + size_t(map->getSize().width()) * map->getSize().height());
      writePng(outPath, uint32_t(map->getSize().width()), uint32_t(map->getSize().height()), values, true);
      map->release();
    } else if (!raw && type == qSuitCase::bitmap) {
      qBitmap* bitmap = archive.loadBitmap(index, false);
      if (!bitmap) unreadable("a picture");
      Bytes pixels = bitmapPixels(*bitmap);
      writePng(outPath, uint32_t(bitmap->getSize().width()), uint32_t(bitmap->getSize().height()), pixels, false);
      bitmap->release();
    } else if (!raw && (type == qSuitCase::sound || type == qSuitCase::speexSound || type == qSuitCase::vorbisSound)) {
      qIMemFile* wav = archive.loadWav(index);
      if (!wav) unreadable("a sound");
      writeFile(outPath, wav->getDataPtr(), wav->getRemLength());
      delete wav;
    } else {
      // Takes the types without a decoder above, and every type when raw is asked for.
      qIMemFile* blob = archive.loadBlob(index, false);
      if (!blob) unreadable("an item");
      size_t length = blob->getLength();
      // Passes over the payload's leading length word, so only the data is written; a payload
      // shorter than four bytes is written whole.
      blob->seek(length >= 4 ? 4 : 0, qFile::seekStart);
      writeFile(outPath, blob->getDataPtr(), blob->getRemLength());
      delete blob;
    }
  } catch (qError const& e) {
    failWith(archivePath + ": " + e.getMessage());
  }
}

}  // namespace suitcaseTool
