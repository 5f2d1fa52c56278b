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
// Pictures may also be given as "solid:WxH:AARRGGBB", one colour.
//
// QSA animation manifest (packQsa): the archive manifest's lines make the
// entries from 1 on ("xform R G B" adds a tint transform), and these lines
// make the control stream, entry 0; frames are numbered from 0 in order:
//   size W H | objects N | frametime MS | flags N
//   data [flags=F] [col=C] [row=R] [next=N] [prev=P] [alt=A] [base=E] [sound=E] [obj=E,X,Y ...]
//   command [flags=F] [next=N] [prev=P] [alt=A] verb=V [a=A] [b=B] [verb2=V] [a2=A]
// Fields left out are 0, except next, prev and alt, which are -1.
//
// Animation stream manifest (packStream):
//   size W H | frametime MS | flags N
//   sound KIND FILE [loop]      KIND wav, ogg or speex: a global sound before
//                               the first frame, else the frame's sound
//   frame                       starts the next frame
//   image X Y KIND PICTURE [alpha] [stored]
//                               KIND pal8, rgb555, jpeg, argb32 or bgr24;
//                               alpha stores the picture's alpha plane;
//                               stored leaves the items uncompressed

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
void packQsa(std::string const& manifestPath, std::string const& archivePath);
void packStream(std::string const& manifestPath, std::string const& streamPath);
// One line per entry: index, stored type, size, alpha index, lengths,
// method; then the frames of a QSA control stream. For an animation stream:
// its header, global sounds and one line per frame and image.
void list(std::string const& archivePath, std::ostream& out);
// Pictures and alpha maps become PNG files, sounds WAV files, every other
// item (or any item with raw set) its data after the length word. For an
// animation stream, INDEX is a frame, written as the stream shows it.
void extract(std::string const& archivePath, int index, std::string const& outPath, bool raw);

}  // namespace suitcaseTool
