// The media module's one entry point: the table of its calls.

#include "itemDecoders.h"
#include "platform/mediaModule.h"

// C linkage and default visibility let the loader find this function by its plain name. The
// initialiser is positional, so its entries must keep the field order of itemDecoderCalls and
// freeTypeCalls in mediaModule.h.
extern "C" __attribute__((visibility("default"))) qSh::mediaCalls const* mediaEntryPoint() {
  using namespace qSh;
  static constexpr mediaCalls calls{
      {media::decodeJpeg, media::decodeJpegItem, media::jpegSize, media::speexToWav, media::vorbisToWav},
      {FT_Init_FreeType, FT_Done_FreeType, FT_New_Face, FT_New_Memory_Face, FT_Get_Kerning, FT_Glyph_Copy,
       FT_Glyph_To_Bitmap, FT_Done_Glyph, FTC_Manager_New, FTC_Manager_Done, FTC_Manager_LookupSize,
       FTC_Node_Unref, FTC_CMapCache_New, FTC_CMapCache_Lookup, FTC_ImageCache_New, FTC_ImageCache_Lookup},
  };
  return &calls;
}
