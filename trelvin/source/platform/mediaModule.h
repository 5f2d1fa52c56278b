#pragma once
// The media libraries live in a module of their own, "<module folder>/
// trelvinmedia.so": libjpeg, libspeex, libvorbis and libogg for the archive
// items, FreeType for TrueType text. Linked into the framework, they and
// the libraries behind them would be loaded at the start of every program,
// most of which never decode a picture or a sound nor draw TrueType text;
// the framework loads the module on first use instead.
//
// The module exports one entry, named by kMediaEntry, that returns the table
// of its calls.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include "qItemDecoders.h"

namespace qSh {

// The FreeType calls of the TrueType fonts.
struct freeTypeCalls {
  decltype(&FT_Init_FreeType) initFreeType;
  decltype(&FT_Done_FreeType) doneFreeType;
  decltype(&FT_New_Face) newFace;
  decltype(&FT_New_Memory_Face) newMemoryFace;
  decltype(&FT_Get_Kerning) getKerning;
  decltype(&FT_Glyph_Copy) glyphCopy;
  decltype(&FT_Glyph_To_Bitmap) glyphToBitmap;
  decltype(&FT_Done_Glyph) doneGlyph;
  decltype(&FTC_Manager_New) managerNew;
  decltype(&FTC_Manager_Done) managerDone;
  decltype(&FTC_Manager_LookupSize) managerLookupSize;
  decltype(&FTC_Node_Unref) nodeUnref;
  decltype(&FTC_CMapCache_New) cmapCacheNew;
  decltype(&FTC_CMapCache_Lookup) cmapCacheLookup;
  decltype(&FTC_ImageCache_New) imageCacheNew;
  decltype(&FTC_ImageCache_Lookup) imageCacheLookup;
};

// The archive item decoders, as qItemDecoders.h describes them.
struct itemDecoderCalls {
  decltype(&qSh::decodeJpeg) decodeJpeg;
  decltype(&qSh::decodeJpegItem) decodeJpegItem;
  decltype(&qSh::jpegSize) jpegSize;
  decltype(&qSh::speexToWav) speexToWav;
  decltype(&qSh::vorbisToWav) vorbisToWav;
};

struct mediaCalls {
  itemDecoderCalls decoders;
  freeTypeCalls freeType;
};

using mediaEntry = mediaCalls const* (*)();

inline constexpr char kMediaEntry[] = "mediaEntryPoint";
inline constexpr char kMediaModule[] = "trelvinmedia";

// The module's calls, loaded on the first request; null when the module
// cannot be loaded (the loader logs why). The module then stays loaded for
// the rest of the process.
mediaCalls const* mediaLibraries();

}  // namespace qSh
