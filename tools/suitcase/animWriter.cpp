/*
 * Builds animation streams and QSA control data as little-endian byte vectors. Pieces are made
 * from the inside out: a picture is turned into its pixel kind, wrapped as an item with its
 * lengths and packing method, put behind an image header and gathered into a frame record, whose
 * length is known only then. A stream is its header, the global sounds and the frame records, in
 * that order. The QSA half writes a control stream from frames that a text parser can fill. No
 * state is kept between calls.
 */
#include "animWriter.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "qUtil.h"

namespace animWriter {

namespace {

[[noreturn]] void fail(std::string const& message) { throw std::runtime_error(message); }

uint16_t toRgb555(uint8_t const* bgra) {
  // Keeps the top five bits of each channel and sets bit 15 only when alpha is exactly 0; an alpha
  // of 1 counts as opaque. Opaque white gives 0x7FFF, fully transparent black 0x8000.
  return uint16_t((bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | bgra[0] >> 3 | (bgra[3] == 0 ? 0x8000 : 0));
}

Bytes encodeJpeg(uint32_t width, uint32_t height, Bytes const& bgra) {
  bool grey = true;
  // One coloured pixel ends the scan and selects RGB; alpha takes no part in the test.
  for (size_t i = 0; i + 3 < bgra.size() && grey; i += 4) grey = bgra[i] == bgra[i + 1] && bgra[i] == bgra[i + 2];
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * 3);
  while (info.next_scanline < info.image_height) {
    uint8_t const* in = &bgra[size_t(info.next_scanline) * width * 4];
    for (uint32_t x = 0; x < width; ++x) {
      if (grey) {
        row[x] = in[4 * x];
      } else {
        // The input is blue first while JCS_RGB takes red first, so the outer channels change
        // places.
        row[3 * x] = in[4 * x + 2], row[3 * x + 1] = in[4 * x + 1], row[3 * x + 2] = in[4 * x];
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The library settles buffer and size when compression finishes, so the copy comes after that.
  // The buffer is from malloc and is the caller's to free.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes palettePicture(uint32_t count, Bytes const& bgra) {
  std::map<uint16_t, uint8_t> index;
  Bytes colors, pixels;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t c = toRgb555(&bgra[4 * size_t(i)]);
    // The index is the map's size before insertion, so colours are numbered by first appearance:
    // pixels A, B, A become 0, 1, 0. Colours are compared after the cut to 15 bits, so shades that
    // differ only in their low bits share an entry.
    auto [at, added] = index.try_emplace(c, uint8_t(index.size()));
    // The 257th colour would wrap to index 0; the size test stops it before its pixel is stored.
    if (added && index.size() > 256) fail("a pal8 picture has more than 256 colours");
    pixels.push_back(at->second);
  }
  Bytes out;
  // The table has 256 entries however few colours are used, so the pixels start 512 bytes in.
  std::vector<uint16_t> table(256, 0);
  for (auto [color, i] : index) table[i] = color;
  for (uint16_t c : table) put16(out, c);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace

void put16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void put32(Bytes& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

Bytes item(Bytes const& data, bool compress) {
  Bytes payload;
  // The length word is part of the payload and is packed with it. Ten data bytes make a payload of
  // 14, and stored unpacked the item is 12 + 14 = 26 bytes.
  put32(payload, uint32_t(data.size()));
  payload.insert(payload.end(), data.begin(), data.end());
  Bytes packed;
  if (compress)
    qSh::lzssEncode(payload.data(), uint32_t(payload.size()),
                    [](void* context, uint8_t const* bytes, uint32_t count) {
                      auto* out = static_cast<Bytes*>(context);
                      out->insert(out->end(), bytes, bytes + count);
                    },
                    &packed);
  // Packing that saves nothing is dropped; on a tie the plain payload is stored with method 0.
  bool packs = compress && packed.size() < payload.size();
  Bytes const& stored = packs ? packed : payload;
  Bytes out;
  put32(out, uint32_t(payload.size()));
  put32(out, uint32_t(stored.size()));
  put32(out, packs ? 1 : 0);
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

Bytes pixelData(pixelKind kind, uint32_t width, uint32_t height, Bytes const& bgra) {
  uint32_t count = width * height;
  if (bgra.size() < 4 * size_t(count)) fail("picture data shorter than its size");
  Bytes out;
  switch (kind) {
    case pal8:
      return palettePicture(count, bgra);
    case rgb555:
      for (uint32_t i = 0; i < count; ++i) put16(out, toRgb555(&bgra[4 * size_t(i)]));
      return out;
    case jpeg:
      return encodeJpeg(width, height, bgra);
    case argb32:
      return Bytes(bgra.begin(), bgra.begin() + 4 * ptrdiff_t(count));
    case bgr24:
      for (uint32_t i = 0; i < count; ++i) out.insert(out.end(), &bgra[4 * size_t(i)], &bgra[4 * size_t(i)] + 3);
      return out;
  }
  fail("unknown pixel kind " + std::to_string(kind));
}

Bytes imageBytes(picture const& image) {
  Bytes out;
  put16(out, image.x);
  put16(out, image.y);
  put32(out, 0);
  put32(out, 0);
  put16(out, image.kind);
  put16(out, image.alpha ? 1 : 0);
  put16(out, image.width);
  put16(out, image.height);
  Bytes pixels = item(pixelData(image.kind, image.width, image.height, image.bgra), image.compress);
  out.insert(out.end(), pixels.begin(), pixels.end());
  if (image.alpha) {
    // The alpha plane follows the pixels as a second item behind a zero word, one byte per pixel.
    // A kind such as bgr24, which drops alpha, can keep it this way.
    put32(out, 0);
    Bytes plane;
    for (size_t i = 3; i < image.bgra.size(); i += 4) plane.push_back(image.bgra[i]);
    Bytes alpha = item(plane, image.compress);
    out.insert(out.end(), alpha.begin(), alpha.end());
  }
  return out;
}

Bytes soundEntry(sound const& entry) {
  Bytes out;
  put32(out, 0);
  put16(out, entry.kind);
  put16(out, entry.loop ? 1 : 0);
  put16(out, 0);
  put16(out, 0);
  Bytes data = item(entry.file, false);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes streamHeader(uint32_t frameTime, uint32_t frameCount, uint32_t flags, uint16_t width, uint16_t height,
                   uint32_t globalSounds) {
  Bytes out{'S', 't', 'M', '2'};
  put32(out, 0x00010001);
  put32(out, frameTime);
  put32(out, frameCount);
  put32(out, flags);
  put16(out, width);
  put16(out, height);
  put32(out, globalSounds);
  return out;
}

Bytes frameRecord(Bytes const* soundEntryBytes, std::vector<Bytes> const& images) {
  Bytes body;
  put32(body, soundEntryBytes ? 1 : 0);
  if (soundEntryBytes) body.insert(body.end(), soundEntryBytes->begin(), soundEntryBytes->end());
  put32(body, uint32_t(images.size()));
  for (Bytes const& image : images) body.insert(body.end(), image.begin(), image.end());
  Bytes out;
  // The length counts its own four bytes: a frame with neither sound nor images has a body of 8
  // and a length of 12.
  put32(out, uint32_t(body.size() + 4));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes streamBytes(stream const& animation) {
  Bytes out = streamHeader(animation.frameTime, uint32_t(animation.frames.size()), animation.flags, animation.width,
                           animation.height, uint32_t(animation.globals.size()));
  for (sound const& s : animation.globals) {
    Bytes entry = soundEntry(s);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  for (frame const& f : animation.frames) {
    std::vector<Bytes> images;
    for (picture const& p : f.images) images.push_back(imageBytes(p));
    // The bytes must outlive the call below, which takes their address; null, not an empty vector,
    // marks a frame without sound.
    Bytes effect = f.effect ? soundEntry(*f.effect) : Bytes();
    Bytes record = frameRecord(f.effect ? &effect : nullptr, images);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

// ---------------------------------------------------------------- QSA

Bytes controlBytes(qsaControl const& control) {
  Bytes out;
  put32(out, 0);
  put16(out, control.objects);
  put16(out, control.width);
  put16(out, control.height);
  put32(out, control.frameTime);
  put32(out, 0);
  put32(out, 0);
  put32(out, control.flags);
  put16(out, uint32_t(control.frames.size()));
  for (size_t i = 0; i < control.frames.size(); ++i) put32(out, 0);
  for (qsaFrame const& f : control.frames) {
    // Ten 16-bit words open each frame, whichever its kind; a -1 is written as 0xFFFF.
    for (int32_t word : {int32_t(f.flags), 0, int32_t(f.column), int32_t(f.row), 0, int32_t(f.next),
                         int32_t(f.prevAlt), int32_t(f.nextAlt), int32_t(f.base), int32_t(f.soundEntry)})
      put16(out, uint32_t(word) & 0xFFFF);
    if (f.flags & command) {
      for (int16_t word : {f.verb, f.a, f.b, f.verb2, f.a2}) put16(out, uint16_t(word));
      out.push_back(0);
      out.push_back(0);
    } else {
      put16(out, uint32_t(f.objects.size()));
      for (auto const& o : f.objects)
        for (int16_t word : o) put16(out, uint16_t(word));
    }
    put16(out, 0);  // no trailing bytes
  }
  return out;
}

Bytes tintXForm(uint8_t red, uint8_t green, uint8_t blue) {
  Bytes out{'t', 'X', 'f', 'T'};
  put32(out, 1);
  out.insert(out.end(), {red, green, blue, 0});
  // Integer steps from 0 to 255: entry 87 is 127 and entry 174 is exactly 255.
  for (int i = 0; i < 175; ++i) out.push_back(uint8_t(i * 255 / 174));
  return out;
}

qsaFrame parseQsaFrame(std::string const& kind, std::string const& rest) {
  qsaFrame f;
  if (kind == "command")
    f.flags = command;
  else if (kind != "data")
    fail("a frame is \"data\" or \"command\", not \"" + kind + "\"");
  int16_t qsaFrame::*const fields[] = {&qsaFrame::column, &qsaFrame::row,  &qsaFrame::next,   &qsaFrame::prevAlt,
                                       &qsaFrame::nextAlt, &qsaFrame::base, &qsaFrame::soundEntry, &qsaFrame::verb,
                                       &qsaFrame::a,       &qsaFrame::b,    &qsaFrame::verb2,  &qsaFrame::a2};
  // Parallel to fields: the position of a name here selects the member to set, so both lists must
  // keep the same order.
  char const* const names[] = {"col", "row", "next", "prev", "alt", "base", "sound", "verb", "a", "b", "verb2", "a2"};
  std::istringstream words(rest);
  for (std::string word; words >> word;) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) fail("expected key=value, not \"" + word + "\"");
    std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "obj") {
      int e = 0, x = 0, y = 0, length = 0;
      // The %n stores how many characters were read and is not counted in the result of 3;
      // comparing it with the full length rejects trailing text, as in 1,2,3x.
      if (std::sscanf(value.c_str(), "%d,%d,%d%n", &e, &x, &y, &length) != 3 || size_t(length) != value.size())
        fail("obj=ENTRY,X,Y expected, not \"" + word + "\"");
      f.objects.push_back({int16_t(e), int16_t(x), int16_t(y)});
      continue;
    }
    long number = std::stol(value, nullptr, 0);
    if (key == "flags") {
      // The given flags replace earlier ones, but a command frame keeps its command bit: flags=2
      // there gives 0x102.
      f.flags = uint16_t(number | (f.flags & command));
      continue;
    }
    auto at = std::find(std::begin(names), std::end(names), key);
    if (at == std::end(names)) fail("unknown frame field \"" + key + "\"");
    f.*fields[at - std::begin(names)] = int16_t(number);
  }
  return f;
}

}  // namespace animWriter
