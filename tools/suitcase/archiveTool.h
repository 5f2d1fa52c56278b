#pragma once
// The suitcase archive tool: lists archives, extracts items and packs
// archives from a manifest. Each operation raises std::runtime_error with
// a message for the user.
//
// Manifest: one item per line, in archive order; "#" starts a comment and
// file names are relative to the manifest's folder.
//   version N                   the archive version trailer
//   picture16 FILE.png          16-bit picture; partial alpha becomes an alpha map
//   picture32 FILE.png          32-bit picture with its alpha
//   alpha FILE.png              alpha map: the PNG's alpha channel, else its grey values
//   jpeg FILE.jpg               JPEG picture
//   shared INDEX [MASK.png]     picture entry that uses entry INDEX, with its own mask
//   wav FILE.wav | ogg FILE.ogg | speex FILE    sounds (Speex in the item layout)
//   truetype FILE.ttf POINTS [FACE]             TrueType font
//   bitmapfont STRIP.png BASELINE EDGE...       bitmap font: glyph strip and glyph edges
//   palette FILE                1024 bytes: 256 entries of red, green, blue, unused
//   dialog FILE | menu FILE | page FILE | theme FILE | identifiers FILE | qsa FILE
//   data FILE [TYPE]            data item, stored type 4 unless TYPE is given

#include <iosfwd>
#include <string>

namespace suitcaseTool {

// The framework's application object (on the headless platform), which
// file access needs, for as long as this lives.
class application {
 public:
  application();
  ~application();
  application(application const&) = delete;
  application& operator=(application const&) = delete;
};

void pack(std::string const& manifestPath, std::string const& archivePath);
// One line per entry: index, stored type, size, alpha index, lengths, method.
void list(std::string const& archivePath, std::ostream& out);
// Pictures and alpha maps become PNG files, sounds WAV files, every other
// item (or any item with raw set) its data after the length word.
void extract(std::string const& archivePath, int index, std::string const& outPath, bool raw);

}  // namespace suitcaseTool
