// The archive item decoders are in the media module, loaded on the first
// picture or sound that needs one; without the module nothing decodes.

#include "qItemDecoders.h"

#include "platform/mediaModule.h"
#include "qError.h"
#include "qMemory.h"

namespace qSh {

namespace {

itemDecoderCalls const* decoders() {
  mediaCalls const* media = mediaLibraries();
  return media ? &media->decoders : nullptr;
}

}  // namespace

void freeJpegPicture(jpegPicture& picture) {
  qMemory::free(picture.pixels);
  qMemory::free(picture.palette);
  picture = jpegPicture();
}

bool decodeJpeg(jpegRowCallback callback, uint8_t const* bytes, uint32_t count, void* context) {
  if (!decoders()) throw qShellError("No JPEG decoder: the media module cannot be loaded", 0,
                                     "source\\qItemDecoders", __LINE__, false);
  return decoders()->decodeJpeg(callback, bytes, count, context);
}

bool decodeJpegItem(jpegPicture& result, uint8_t const* bytes, uint32_t count, bool alphaMode) {
  result = jpegPicture();
  return decoders() && decoders()->decodeJpegItem(result, bytes, count, alphaMode);
}

bool jpegSize(uint8_t const* bytes, uint32_t count, uint32_t& width, uint32_t& height) {
  return decoders() && decoders()->jpegSize(bytes, count, width, height);
}

uint8_t* speexToWav(uint8_t const* payload, uint32_t size) {
  return decoders() ? decoders()->speexToWav(payload, size) : nullptr;
}

uint8_t* vorbisToWav(uint8_t const* payload, uint32_t size) {
  return decoders() ? decoders()->vorbisToWav(payload, size) : nullptr;
}

void releaseWavBlock(uint8_t* block) { qMemory::free(block); }

}  // namespace qSh
