#pragma once
// Glue between archive items and the media libraries: JPEG pictures through
// libjpeg, Speex and Ogg Vorbis sounds through libspeex and libvorbis. The
// sound converters turn a compressed item into a WAV image in memory, which
// the sound loader then reads like a stored WAV item.

#include <cstdint>

namespace qSh {

// What decodeJpegItem produces. Both buffers come from qMemory; the caller
// frees them (freeJpegPicture).
struct jpegPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitsPerPixel = 0;        // 8 (grey or alpha values) or 32 (0xFFRRGGBB)
  uint8_t* pixels = nullptr;   // height rows of width (8) or 4 × width (32) bytes
  uint32_t* palette = nullptr; // 8 bits: 256 grey colours 0xFF000000 | i × 0x010101
};

void freeJpegPicture(jpegPicture& picture);

// Receives every decoded row: its samples, the caller's context, the output
// width and height and the number of components (1 grey, 3 RGB). May throw.
using jpegRowCallback = void (*)(uint8_t const* samples, void* context, uint32_t width,
                                 uint32_t height, int components);

// Decodes a whole JPEG stream. A library failure is thrown as qShellError
// with the library's message; the callback's own exceptions pass through.
// A truncated stream decodes as far as its data go, the rest filled in.
// Pictures far larger than their data could describe are refused.
bool decodeJpeg(jpegRowCallback callback, uint8_t const* bytes, uint32_t count, void* context);

// The archive's use of decodeJpeg: 8-bit grey or 32-bit pixels, or in alpha
// mode one coverage byte per pixel; values 0 to 7 become 0. False on any
// failure, with nothing left allocated in the result.
bool decodeJpegItem(jpegPicture& result, uint8_t const* bytes, uint32_t count, bool alphaMode);

// Reads only the header: the picture's size. False when it is no JPEG.
bool jpegSize(uint8_t const* bytes, uint32_t count, uint32_t& width, uint32_t& height);

// The sound converters take a whole item payload (a u32 length word, then
// the compressed data) and return a block that starts with a u32 holding
// the block's length minus 4, followed by a WAV image of 16-bit PCM; or null
// when the payload does not decode. Free the block with releaseWavBlock.
uint8_t* speexToWav(uint8_t const* payload, uint32_t size);
uint8_t* vorbisToWav(uint8_t const* payload, uint32_t size);
void releaseWavBlock(uint8_t* block);

// The largest PCM image either converter produces; longer sounds are refused.
constexpr uint32_t kMaxDecodedSoundBytes = 256u << 20;

}  // namespace qSh
