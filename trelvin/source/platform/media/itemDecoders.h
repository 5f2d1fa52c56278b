#pragma once
// The media module's own archive item decoders; the framework reaches them
// through the module's table and offers them as qItemDecoders.h describes.

#include "qItemDecoders.h"

namespace qSh::media {

bool decodeJpeg(jpegRowCallback callback, uint8_t const* bytes, uint32_t count, void* context);
bool decodeJpegItem(jpegPicture& result, uint8_t const* bytes, uint32_t count, bool alphaMode);
bool jpegSize(uint8_t const* bytes, uint32_t count, uint32_t& width, uint32_t& height);
uint8_t* speexToWav(uint8_t const* payload, uint32_t size);
uint8_t* vorbisToWav(uint8_t const* payload, uint32_t size);

}  // namespace qSh::media
