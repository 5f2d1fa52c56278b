// The archive item decoders of the media module: JPEG pictures through
// libjpeg, Speex and Ogg Vorbis sounds through libspeex and libvorbis.
#include "itemDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <ogg/ogg.h>
#include <speex/speex.h>
#include <speex/speex_callbacks.h>
#include <speex/speex_header.h>
#include <speex/speex_stereo.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qError.h"
#include "qMemory.h"

namespace qSh::media {

namespace {

constexpr char const* kSource = "source\\qItemDecoders";

// ---------------------------------------------------------------- JPEG

constexpr uint32_t kSourceBlock = 4096;
// A JPEG header can announce 65500 × 65500 pixels in a few bytes, and a
// truncated stream still decodes to its full size. Pictures larger than a
// million pixels must bring data in proportion (real pictures need far more
// than a byte per thousand pixels).
constexpr uint64_t kFreeJpegPixels = 1u << 20;
constexpr uint64_t kJpegPixelsPerByte = 1024;

// libjpeg's fatal errors come here and leave through longjmp to the glue
// function that started the library, so no C++ exception ever crosses
// libjpeg's C frames.
struct errorManager {
  // This must stay the first member: libjpeg only knows the jpeg_error_mgr, and errorExit casts
  // that pointer back to the whole errorManager to reach jump and message.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler never return. The text is formatted before the jump, into the
// errorManager that lives in the frame that called setjmp, so it can still be read after landing
// there.
void errorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<errorManager*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void dropMessage(j_common_ptr) {}  // warnings and traces are of no use here

// pub comes first so that info->src can be cast back to this type. data and left describe the
// input not yet copied; buffer is the block libjpeg reads from. Both this struct and the buffer
// come from the decompressor's permanent pool, so jpeg_destroy_decompress releases them.
struct memorySource {
  jpeg_source_mgr pub;
  uint8_t const* data;
  uint32_t left;
  JOCTET* buffer;
  bool startOfFile;
};

void initSource(j_decompress_ptr info) {
  reinterpret_cast<memorySource*>(info->src)->startOfFile = true;
}

// Hands libjpeg the next block of at most 4096 bytes. An input of 10,000 bytes arrives as 4096,
// 4096 and 1808 bytes, and each later call supplies a made-up end marker. Input that is empty from
// the start is a fatal error instead, which leaves through errorExit.
boolean fillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<memorySource*>(info->src);
  uint32_t count = std::min(kSourceBlock, source->left);
  if (count == 0) {
    if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    // Let a truncated picture decode as far as its data go.
    WARNMS(info, JWRN_JPEG_EOF);
    // The two bytes FF and EOI form the end-of-image marker, so the decoder finishes the picture
    // rather than asking for more data for ever.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  } else {
    std::memcpy(source->buffer, source->data, count);
    source->data += count;
    source->left -= count;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = count;
  source->startOfFile = false;
  return TRUE;
}

// Skips may run past the buffered block. With 1000 bytes buffered and 5000 to skip, the first
// round uses up the 1000 and refills with 4096; the remaining 4000 then fit, leaving 96. Past the
// end of the input each refill still brings the two marker bytes, so the loop ends.
void skipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  auto* source = reinterpret_cast<memorySource*>(info->src);
  while (count > long(source->pub.bytes_in_buffer)) {
    count -= long(source->pub.bytes_in_buffer);
    fillInputBuffer(info);
  }
  source->pub.next_input_byte += count;
  source->pub.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

// Creates the decompressor over the bytes. Called after setjmp, since the
// creation can already fail.
void startReading(jpeg_decompress_struct& info, errorManager& errors, uint8_t const* bytes, uint32_t count) {
  // The error manager must be in place before the decompressor is created, because creation
  // reports its failures through it. The source is attached only afterwards: creation clears the
  // rest of the struct, and the source's memory comes from the pools it sets up.
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = errorExit;
  errors.pub.output_message = dropMessage;
  jpeg_create_decompress(&info);
  auto* source = static_cast<memorySource*>(
      info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(memorySource)));
  source->buffer = static_cast<JOCTET*>(
      info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, kSourceBlock));
  source->data = bytes;
  source->left = count;
  source->startOfFile = true;
  source->pub.init_source = initSource;
  source->pub.fill_input_buffer = fillInputBuffer;
  source->pub.skip_input_data = skipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = termSource;
  // An empty buffer makes libjpeg call fillInputBuffer for its very first byte.
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  info.src = &source->pub;
  jpeg_read_header(&info, TRUE);
}

// Works in 64 bits, so neither the pixel count nor the limit can wrap. A file of 1000 bytes may
// announce up to 1,048,576 + 1,024,000 = 2,072,576 pixels.
bool plausibleSize(jpeg_decompress_struct const& info, uint32_t count) {
  uint64_t pixels = uint64_t(info.image_width) * info.image_height;
  return pixels <= kFreeJpegPixels + kJpegPixelsPerByte * count;
}

// The row sink of decodeJpegItem.
struct rowSink {
  jpegPicture* result;
  bool alphaMode;
  uint32_t rowsDone = 0;
  bool started = false;
  uint32_t stride = 0;
};

// Values 1 to 7 become 0, while 8 and above stay as they are.
uint8_t darkToZero(uint32_t value) { return value > 7 ? uint8_t(value) : 0; }

// Receives the picture row by row from decodeRows. The first row fixes the format and allocates
// the pixels: 8 bits with a grey palette for grey pictures and in alpha mode, otherwise 32 bits.
// The exception thrown when memory runs out passes through decodeRows, which destroys the
// decompressor, to decodeJpegItem, which frees what was allocated.
void sinkRow(uint8_t const* samples, void* context, uint32_t width, uint32_t height, int components) {
  auto* sink = static_cast<rowSink*>(context);
  jpegPicture& picture = *sink->result;
  if (!sink->started) {
    picture.width = width;
    picture.height = height;
    bool eightBits = components == 1 || sink->alphaMode;
    picture.bitsPerPixel = eightBits ? 8 : 32;
    sink->stride = eightBits ? width : 4 * width;
    picture.pixels = static_cast<uint8_t*>(qMemory::malloc(size_t(height) * sink->stride));
    if (eightBits) {
      picture.palette = static_cast<uint32_t*>(qMemory::malloc(256 * sizeof(uint32_t)));
      if (picture.palette)
        for (uint32_t i = 0; i < 256; ++i) picture.palette[i] = 0xFF000000u | i * 0x010101u;
    }
    if (!picture.pixels || (eightBits && !picture.palette))
      throw qShellError("Couldn't allocate memory for the destination DIB.", 0, kSource, __LINE__, false);
    sink->started = true;
  }
  uint8_t* out = picture.pixels + size_t(sink->rowsDone) * sink->stride;
  if (components == 1) {
    for (uint32_t x = 0; x < width; ++x) out[x] = darkToZero(samples[x]);
  } else if (components == 3 && sink->alphaMode) {
    // Brightness from the red, green and blue samples. The weights 151, 77 and 28 add up to 256,
    // so the shift by 8 brings the sum back to 0 to 255: white stays 255 and pure green gives 150.
    for (uint32_t x = 0; x < width; ++x, samples += 3)
      out[x] = darkToZero((151u * samples[1] + 77u * samples[0] + 28u * samples[2]) >> 8);
  } else if (components == 4 && !sink->alphaMode) {
    // The rows already arrive as 32-bit pixels from the library's conversion, so stride, four
    // bytes per pixel, is the whole row.
    std::memcpy(out, samples, sink->stride);
  }
  if (++sink->rowsDone == height) {
    sink->started = false;
    sink->rowsDone = 0;
  }
}

// Colour rows come as RGB, or with bgraRows as the blue, green, red and
// opaque alpha bytes of 32-bit pixels, converted by the library's own
// (vectorised) colour conversion.
bool decodeRows(jpegRowCallback callback, uint8_t const* bytes, uint32_t count, void* context, bool bgraRows) {
  jpeg_decompress_struct info;
  errorManager errors;
  // Every fatal libjpeg error below lands here, whether in the header, a row or the final call.
  // The exception is thrown only now, when the library's frames are gone, and the decompressor
  // must be destroyed first, as the struct has no destructor to do it.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    throw qShellError(errors.message, 0, kSource, __LINE__, false);
  }
  startReading(info, errors, bytes, count);
  // The size is known once the header is read. The check comes before jpeg_start_decompress, which
  // allocates the library's working memory according to that size.
  if (!plausibleSize(info, count)) {
    jpeg_destroy_decompress(&info);
    throw qShellError("JPEG picture too large for its data", 0, kSource, __LINE__, false);
  }
  // Must be set before jpeg_start_decompress, which derives output_components from it: 4 for these
  // pixels instead of 3. Grey pictures have another output colour space and keep their single
  // component.
  if (bgraRows && info.out_color_space == JCS_RGB) info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                          info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, row, 1);
    // The callback is C++ code called from here, not from inside libjpeg, so it may throw; the
    // decompressor is destroyed before the exception goes on to the caller.
    try {
      callback(row[0], context, info.output_width, info.output_height, info.output_components);
    } catch (...) {
      jpeg_destroy_decompress(&info);
      throw;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

// Failures leave as exceptions here, a qShellError or whatever the callback throws, whereas
// decodeJpegItem turns them into false.
bool decodeJpeg(jpegRowCallback callback, uint8_t const* bytes, uint32_t count, void* context) {
  return decodeRows(callback, bytes, count, context, false);
}

// The result is reset first, so that after a failure freeJpegPicture meets only what sinkRow
// allocated in this call. Outside alpha mode the rows are requested as 32-bit pixels, which
// sinkRow copies unchanged.
bool decodeJpegItem(jpegPicture& result, uint8_t const* bytes, uint32_t count, bool alphaMode) {
  result = jpegPicture();
  rowSink sink{&result, alphaMode};
  try {
    return decodeRows(sinkRow, bytes, count, &sink, !alphaMode);
  } catch (...) {
    freeJpegPicture(result);
    return false;
  }
}

// Reads the header only and decodes no rows. On failure width and height keep their former values,
// since the jump happens before they are assigned.
bool jpegSize(uint8_t const* bytes, uint32_t count, uint32_t& width, uint32_t& height) {
  jpeg_decompress_struct info;
  errorManager errors;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  startReading(info, errors, bytes, count);
  width = info.image_width;
  height = info.image_height;
  jpeg_destroy_decompress(&info);
  return true;
}

// ---------------------------------------------------------------- sounds

namespace {

// The top byte is widened to unsigned before its shift, because a byte of 128 or more shifted by
// 24 would not fit a signed int.
uint32_t readLe32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A block whose first 4 bytes hold a length word: read-only over an item
// payload, or growing as a converter writes its WAV image. Positions count
// from the block's start, so data begins at 4.
class lengthPrefixedBuffer {
 public:
  lengthPrefixedBuffer() = default;
  lengthPrefixedBuffer(lengthPrefixedBuffer const&) = delete;
  lengthPrefixedBuffer& operator=(lengthPrefixedBuffer const&) = delete;
  // A read-only block is the caller's payload and must not be freed here.
  ~lengthPrefixedBuffer() {
    if (!readOnly_) qMemory::free(block_);
  }

  // The length word says how many bytes follow; a payload shorter than
  // that is read as far as it goes.
  void openReadOnly(uint8_t const* payload, uint32_t size) {
    readOnly_ = true;
    block_ = const_cast<uint8_t*>(payload);
    // With a length word of 1000 but only 500 bytes of payload, 496 bytes follow and length_
    // becomes 500. A payload too short to hold the word leaves length_ equal to position_, so each
    // read returns 0.
    uint32_t following = size >= 4 ? std::min(readLe32(payload), size - 4) : 0;
    length_ = capacity_ = 4 + following;
    position_ = 4;
  }

  bool reserve(uint32_t count) {
    if (readOnly_) return false;
    // The sum is taken in 64 bits, and the limit keeps the 32-bit arithmetic below from wrapping.
    // The extra 64 bytes leave room for the length word and the 44-byte WAV header on top of the
    // largest permitted sound.
    if (uint64_t(position_) + count > uint64_t(kMaxDecodedSoundBytes) + 64) return false;
    if (!block_) {
      uint32_t capacity = ((count + 4) / 1024 + 1) * 1024;
      block_ = static_cast<uint8_t*>(qMemory::malloc(capacity));
      if (!block_) return false;
      capacity_ = capacity;
      length_ = position_ = 4;
      return true;
    }
    if (position_ + count < capacity_) return true;
    // Grows to the next multiple of 1024 or by half, whichever is more, so that many two-byte
    // writes do not each copy the block. At capacity 1024, position 1000 and 100 more bytes, the
    // choices are 2048 and 1536, and 2048 is taken. If the allocation fails, the old block stays
    // intact and owned.
    uint64_t grown = std::max<uint64_t>((uint64_t(position_ + count) / 1024 + 1) * 1024, capacity_ * 3ull / 2);
    auto* bigger = static_cast<uint8_t*>(qMemory::malloc(size_t(grown)));
    if (!bigger) return false;
    std::memcpy(bigger, block_, length_);
    qMemory::free(block_);
    block_ = bigger;
    capacity_ = uint32_t(grown);
    return true;
  }

  // Returns the number of whole items read.
  uint32_t read(void* to, uint32_t itemSize, uint32_t count) {
    uint64_t wanted = uint64_t(itemSize) * count;
    uint32_t available = length_ - position_;
    // Near the end of the data fewer bytes than wanted are taken. If they do not make one whole
    // item, the position stays put and 0 is returned: 5 bytes left cannot satisfy an 8-byte
    // record.
    uint32_t taken = uint32_t(std::min<uint64_t>(wanted, available));
    if (taken < itemSize) return 0;
    std::memcpy(to, block_ + position_, taken);
    position_ += taken;
    return taken / itemSize;
  }

  bool write(void const* from, uint32_t count) {
    if (readOnly_ || count == 0 || !reserve(count)) return false;
    std::memcpy(block_ + position_, from, count);
    position_ += count;
    // The length only ever grows, so going back to patch the header does not cut off the samples
    // behind it.
    length_ = std::max(length_, position_);
    return true;
  }

  // Origin 0: from the first data byte (after the length word); 1: from
  // the current position; 2: from the end of the data.
  bool seek(int64_t offset, int origin) {
    int64_t base = origin == 0 ? 4 : origin == 1 ? position_ : length_;
    int64_t target = base + offset;
    // The target is computed in 64 bits, so a large skip count from the payload cannot wrap round.
    // Reading may not pass the end of the data, nor writing the allocated capacity.
    if (target < 4 || (readOnly_ && target > length_) || target > int64_t(capacity_)) return false;
    position_ = uint32_t(target);
    return true;
  }

  uint32_t dataLength() const { return length_ - 4; }

  // Sets the length word and hands the block over.
  uint8_t* finish() {
    if (!block_) return nullptr;
    putLe32(block_, length_ - 4);
    uint8_t* block = block_;
    // Ownership passes to the caller; clearing the pointer keeps the destructor from freeing the
    // block.
    block_ = nullptr;
    return block;
  }

 private:
  uint8_t* block_ = nullptr;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
  uint32_t capacity_ = 0;
  bool readOnly_ = false;
};

constexpr uint32_t kWavHeaderBytes = 44;
// Stands in both size fields until patchWavSizes writes the real values, which are known only
// after decoding.
constexpr uint32_t kUnpatched = 0x7FFFFFFF;

bool writeWavHeader(lengthPrefixedBuffer& out, uint32_t channels, uint32_t rate) {
  uint8_t header[kWavHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  putLe32(header + 4, kUnpatched);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLe32(header + 16, 16);
  header[20] = 1, header[21] = 0;  // PCM
  header[22] = uint8_t(channels), header[23] = uint8_t(channels >> 8);
  putLe32(header + 24, rate);
  // Bytes per second for 16-bit samples: 44,100 stereo frames make 176,400.
  putLe32(header + 28, rate * channels * 2);
  header[32] = uint8_t(channels * 2), header[33] = 0;
  header[34] = 16, header[35] = 0;
  std::memcpy(header + 36, "data", 4);
  putLe32(header + 40, kUnpatched);
  return out.write(header, kWavHeaderBytes);
}

// Offsets 4 and 40 are counted within the WAV image, as seek skips the length word. The first
// field counts everything after itself, the 44-byte header less 8 plus the samples: 1000 data
// bytes give 1036. This leaves the position inside the file's start, so all samples must be
// written beforehand.
bool patchWavSizes(lengthPrefixedBuffer& out, uint32_t dataBytes) {
  uint8_t word[4];
  if (!out.seek(4, 0)) {
    std::fputs("Cannot seek on wave file, size will be incorrect\n", stderr);
    return false;
  }
  putLe32(word, 36 + dataBytes);
  out.write(word, 4);
  if (!out.seek(40, 0)) {
    std::fputs("First seek worked, second didn't\n", stderr);
    return false;
  }
  putLe32(word, dataBytes);
  out.write(word, 4);
  return true;
}

// Low byte first, as WAV requires. Once a write fails, ok stays false and nothing more is written;
// written still advances, but the callers discard the result then.
void writeSample(lengthPrefixedBuffer& out, int value, uint32_t& written, bool& ok) {
  uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  ok = ok && out.write(bytes, 2);
  written += 2;
}

// ---- Speex

constexpr uint32_t kSpeexHeaderBytes = 80;
constexpr uint32_t kSpeexMaxPacket = 200;
constexpr char const* kNotSpeex = "This doesn't look like a Speex file\n";

// The destructor cleans up a decoder that openSpeex left half built. SpeexBits is a plain struct
// with no empty state, hence the separate flag for whether it was initialised.
struct speexDecoder {
  void* state = nullptr;
  SpeexStereoState* stereo = nullptr;
  SpeexBits bits;
  bool bitsReady = false;
  ~speexDecoder() {
    if (bitsReady) speex_bits_destroy(&bits);
    if (state) speex_decoder_destroy(state);
    if (stereo) speex_stereo_state_destroy(stereo);
  }
};

// Checks the header and makes the decoder; false after reporting why.
bool openSpeex(uint8_t const* header, speexDecoder& decoder, int& frameSize) {
  int32_t modeId = int32_t(readLe32(header + 40));
  int32_t versionId = int32_t(readLe32(header + 28));
  int32_t modeVersion = int32_t(readLe32(header + 44));
  // The range check must precede speex_lib_get_mode, whose result is used at once below.
  if (modeId < 0 || modeId > 2) {
    std::fprintf(stderr, "Mode number %d does not (yet/any longer) exist in this version\n", modeId);
    return false;
  }
  if (versionId > 1) {
    std::fprintf(stderr,
                 "This file was encoded with Speex bit-stream version %d, which I don't know how to decode\n",
                 versionId);
    return false;
  }
  SpeexMode const* mode = speex_lib_get_mode(modeId);
  if (mode->bitstream_version < modeVersion) {
    std::fputs("The file was encoded with a newer version of Speex. You need to upgrade in order to play it.\n",
               stderr);
    return false;
  }
  if (mode->bitstream_version > modeVersion) {
    std::fputs("The file was encoded with an older version of Speex. You would need to downgrade the version "
               "in order to play it.\n",
               stderr);
    return false;
  }
  decoder.state = speex_decoder_init(mode);
  decoder.stereo = speex_stereo_state_init();  // balance 1, energy ratio 0.5, smoothing 1 and 1
  if (!decoder.state || !decoder.stereo) {
    std::fputs("Decoder initialization failed.\n", stderr);
    return false;
  }
  int enhance = 1;
  speex_decoder_ctl(decoder.state, SPEEX_SET_ENH, &enhance);
  speex_decoder_ctl(decoder.state, SPEEX_GET_FRAME_SIZE, &frameSize);
  // Stereo data travel inside the Speex packets. This handler stores them in decoder.stereo while
  // a frame is decoded, and speex_decode_stereo later uses them to spread that mono frame over two
  // channels.
  SpeexCallback callback{SPEEX_INBAND_STEREO, speex_std_stereo_request_handler, decoder.stereo, nullptr, 0};
  speex_decoder_ctl(decoder.state, SPEEX_SET_HANDLER, &callback);
  int rate = int(readLe32(header + 36));
  speex_decoder_ctl(decoder.state, SPEEX_SET_SAMPLING_RATE, &rate);
  speex_bits_init(&decoder.bits);
  decoder.bitsReady = true;
  return frameSize > 0;
}

// Limits to ±32000 and rounds to the nearest integer, halves upward: 1.5 gives 2, -1.5 gives -1
// and 40000 gives 32000.
int toSpeexSample(float value) {
  return int(std::floor(std::clamp(value, -32000.0f, 32000.0f) + 0.5f));
}

// ---- Vorbis

constexpr uint32_t kOggBlock = 4096;

// sync holds the raw input for the decoder's whole life; the other states belong to one logical
// stream, between startStream and endStream. The two flags record which of them exist, so
// endStream may be called repeatedly, as the destructor does after a normal end.
struct vorbisDecoder {
  ogg_sync_state sync;
  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  bool streamReady = false, synthesisReady = false;

  vorbisDecoder() { ogg_sync_init(&sync); }
  ~vorbisDecoder() {
    endStream();
    ogg_sync_clear(&sync);
  }
  void startStream(int serial) {
    ogg_stream_init(&stream, serial);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    streamReady = true;
  }
  void endStream() {
    // The synthesis states refer to info, so they are cleared before it.
    if (synthesisReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
      synthesisReady = false;
    }
    if (streamReady) {
      ogg_stream_clear(&stream);
      vorbis_comment_clear(&comment);
      vorbis_info_clear(&info);
      streamReady = false;
    }
  }
  // Feeds the next block of input; returns the bytes fed.
  uint32_t feed(lengthPrefixedBuffer& in) {
    char* buffer = ogg_sync_buffer(&sync, kOggBlock);
    uint32_t bytes = buffer ? in.read(buffer, 1, kOggBlock) : 0;
    ogg_sync_wrote(&sync, long(bytes));
    return bytes;
  }
};

// Reads the three header packets of the stream whose first page is `page`.
bool readVorbisHeaders(vorbisDecoder& v, lengthPrefixedBuffer& in, ogg_page& page) {
  ogg_packet packet;
  v.startStream(ogg_page_serialno(&page));
  // The first page must deliver the identification header; other Ogg content fails here.
  if (ogg_stream_pagein(&v.stream, &page) < 0 || ogg_stream_packetout(&v.stream, &packet) != 1 ||
      vorbis_synthesis_headerin(&v.info, &v.comment, &packet) < 0)
    return false;
  int headers = 1;
  while (headers < 3) {
    int result = ogg_sync_pageout(&v.sync, &page);
    if (result == 1) {
      ogg_stream_pagein(&v.stream, &page);
      while (headers < 3) {
        result = ogg_stream_packetout(&v.stream, &packet);
        // The next header continues on a later page, so the outer loop fetches one, feeding more
        // input when sync has no full page.
        if (result == 0) break;
        if (result < 0 || vorbis_synthesis_headerin(&v.info, &v.comment, &packet) < 0) return false;
        ++headers;
      }
    } else if (result == 0 && v.feed(in) == 0) {
      return false;  // the input ended before all three headers
    }
  }
  return true;
}

// Decodes the audio packets of the current stream until its last page.
bool decodeVorbisStream(vorbisDecoder& v, lengthPrefixedBuffer& in, lengthPrefixedBuffer& out, uint32_t& written) {
  int channels = v.info.channels;
  // The caller has already limited channels to 1 or 2, so this is 4096 or 2048.
  int stepLimit = int(kOggBlock) / channels;  // samples per channel per step
  if (vorbis_synthesis_init(&v.dsp, &v.info) != 0) return true;
  vorbis_block_init(&v.dsp, &v.block);
  v.synthesisReady = true;
  bool ok = true;
  bool endOfStream = false;
  ogg_page page;
  ogg_packet packet;
  while (!endOfStream && ok) {
    int result;
    while (!endOfStream && ok && (result = ogg_sync_pageout(&v.sync, &page)) != 0) {
      if (result < 0) continue;  // a gap in the data: go on with what follows
      ogg_stream_pagein(&v.stream, &page);
      while (ok && (result = ogg_stream_packetout(&v.stream, &packet)) != 0) {
        if (result < 0) continue;
        if (vorbis_synthesis(&v.block, &packet) == 0) vorbis_synthesis_blockin(&v.dsp, &v.block);
        float** pcm;
        int samples;
        while (ok && (samples = vorbis_synthesis_pcmout(&v.dsp, &pcm)) > 0) {
          // A block may yield more samples than one step takes: 4096 per channel in stereo need
          // two rounds. vorbis_synthesis_read reports how many were consumed, and pcmout then
          // offers the rest.
          int step = std::min(samples, stepLimit);
          for (int i = 0; i < step && ok; ++i)
            for (int c = 0; c < channels; ++c) {
              // Truncated toward zero, as an integer conversion does.
              int value = std::clamp(int(pcm[c][i] * 32767.0f), -32768, 32767);
              writeSample(out, value, written, ok);
            }
          vorbis_synthesis_read(&v.dsp, step);
        }
      }
      if (ogg_page_eos(&page)) endOfStream = true;
    }
    // Input that ends without a last-page mark also ends the stream, and the samples decoded so
    // far are kept.
    if (!endOfStream && v.feed(in) == 0) endOfStream = true;
  }
  return ok;
}

}  // namespace

// After the length word the payload holds an 80-byte Speex header, a 4-byte count of bytes to
// skip, those bytes, and then the packets. Each packet follows an 8-byte record with a last-packet
// flag and its size in bits. Truncated input ends the loop, and what was decoded before it still
// becomes a WAV.
uint8_t* speexToWav(uint8_t const* payload, uint32_t size) {
  lengthPrefixedBuffer in;
  in.openReadOnly(payload, size);
  uint8_t header[kSpeexHeaderBytes];
  speexDecoder decoder;
  int frameSize = 0;
  if (in.read(header, 1, kSpeexHeaderBytes) != kSpeexHeaderBytes || !openSpeex(header, decoder, frameSize)) {
    std::fputs(kNotSpeex, stderr);
    return nullptr;
  }
  uint32_t channels = readLe32(header + 48);
  uint32_t framesPerPacket = std::max<uint32_t>(readLe32(header + 64), 1);
  // The decoded size in bytes, taken from a word the standard Speex header reserves. It caps the
  // samples written below.
  uint32_t pcmBytes = readLe32(header + 76);
  if ((channels != 1 && channels != 2) || pcmBytes > kMaxDecodedSoundBytes) {
    std::fputs(kNotSpeex, stderr);
    return nullptr;
  }
  lengthPrefixedBuffer out;
  // Grows as samples come, so a header cannot make it reserve more than the data yield.
  if (!out.reserve(std::min(pcmBytes, 1u << 20) + kWavHeaderBytes) ||
      !writeWavHeader(out, channels, readLe32(header + 36)))
    return nullptr;

  // Room for two channels, because speex_decode_stereo expands the mono frame in place.
  std::vector<float> frame(size_t(frameSize) * 2);
  uint32_t written = 0;
  bool ok = true;
  uint32_t skipped;
  if (in.read(&skipped, 4, 1) == 1 && in.seek(int64_t(readLe32(reinterpret_cast<uint8_t*>(&skipped))), 1)) {
    uint8_t record[8];
    uint8_t packet[kSpeexMaxPacket];
    while (ok && in.read(record, 8, 1) == 1) {
      uint32_t isLast = readLe32(record);
      // Bits rounded up to whole bytes: 160 bits take 20 bytes and 161 take 21. The 64-bit sum
      // keeps a huge size from wrapping to a small one and passing the check.
      uint64_t packetBytes = (uint64_t(readLe32(record + 4)) + 7) / 8;
      if (packetBytes > kSpeexMaxPacket) {
        std::fputs("Speex packet larger than 200 bytes\n", stderr);
        return nullptr;
      }
      if (in.read(packet, 1, uint32_t(packetBytes)) != packetBytes) break;
      speex_bits_read_from(&decoder.bits, reinterpret_cast<char*>(packet), int(packetBytes));
      for (uint32_t j = 0; j < framesPerPacket && ok; ++j) {
        int result = speex_decode(decoder.state, &decoder.bits, frame.data());
        // -1 means that the packet holds no further frame. This and the two errors below abandon
        // only the current packet; the outer loop goes on with the next.
        if (result == -1) break;
        if (result == -2) {
          std::fputs("Decoding error: corrupted stream?\n", stderr);
          break;
        }
        if (speex_bits_remaining(&decoder.bits) < 0) {
          std::fputs("Decoding overflow: corrupted stream?\n", stderr);
          break;
        }
        if (channels == 2) speex_decode_stereo(frame.data(), frameSize, decoder.stereo);
        uint32_t samples = uint32_t(frameSize) * channels;
        // Stops at the announced size, dropping the padding of the last frame. With 1000 bytes
        // announced and mono frames of 160 samples, three frames give 960 bytes and the fourth
        // only 20 samples.
        for (uint32_t i = 0; i < samples && written < pcmBytes && ok; ++i)
          writeSample(out, toSpeexSample(frame[i]), written, ok);
      }
      if (isLast) break;
    }
  }
  if (!ok || !patchWavSizes(out, written)) return nullptr;
  return out.finish();
}

uint8_t* vorbisToWav(uint8_t const* payload, uint32_t size) {
  lengthPrefixedBuffer in;
  in.openReadOnly(payload, size);
  lengthPrefixedBuffer out;
  // Twice the input is only a first guess, since the buffer grows as samples are written.
  if (!out.reserve(uint32_t(std::min<uint64_t>(in.dataLength() * 2ull, kMaxDecodedSoundBytes)))) return nullptr;
  vorbisDecoder v;
  uint32_t written = 0;
  bool firstStream = true;
  for (;;) {
    uint32_t fed = v.feed(in);
    ogg_page page;
    // The first round must find a page. After the stream has been decoded, a second round checks
    // what follows: no page and less than a full block fed means the end, whereas another page
    // means a chained stream.
    if (ogg_sync_pageout(&v.sync, &page) != 1) {
      if (fed < kOggBlock && !firstStream) break;  // the input is used up
      return nullptr;                              // not an Ogg bitstream
    }
    if (!firstStream) {
      // A chained stream would put a second WAV header into the samples.
      std::fputs("Chained Ogg streams are not supported\n", stderr);
      return nullptr;
    }
    // The order matters: the channel count is known only after the headers, and it must be checked
    // before the WAV header and the decoder use it.
    if (!readVorbisHeaders(v, in, page) || (v.info.channels != 1 && v.info.channels != 2) ||
        !writeWavHeader(out, uint32_t(v.info.channels), uint32_t(v.info.rate)) ||
        !decodeVorbisStream(v, in, out, written))
      return nullptr;
    v.endStream();
    firstStream = false;
  }
  if (!patchWavSizes(out, written)) return nullptr;
  return out.finish();
}

}  // namespace qSh::media
