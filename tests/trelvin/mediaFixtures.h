/*
 * Builds small media items in memory, so that tests can feed decoders real data without sample
 * files. Each builder drives its library through the full encoder sequence of set up, feed
 * samples, drain output and tear down, and returns the result as a byte vector that the caller
 * owns. The signals are computed from sample positions, which makes the inputs repeatable. The
 * builders return bare data; the length word that an item carries in front is added separately by
 * payload. The little-endian readers at the end serve for checking decoded output.
 */
#pragma once
// Small JPEG, Ogg Vorbis and Speex items made with the libraries' encoders.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <ogg/ogg.h>
#include <speex/speex.h>
#include <speex/speex_header.h>
#include <speex/speex_stereo.h>
#include <vorbis/vorbisenc.h>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void putLe32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// An item payload: the length word (bytes that follow), then the data.
inline Bytes payload(Bytes const& data) {
  // Three data bytes come out as 03 00 00 00 and then the data, seven bytes in all; the count
  // leaves out its own four bytes. Empty data gives just four zero bytes.
  Bytes out;
  putLe32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// components 1 (grey) or 3 (RGB); pixel(x, y, c) gives each sample.
template <class Pixel>
Bytes jpeg(int width, int height, int components, Pixel pixel) {
  // The error manager has to be in place before jpeg_create_compress, because libjpeg reports even
  // creation errors through it. The standard manager ends the process on a fatal error, so no
  // return codes are checked here.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults are derived from in_color_space, so the colour space has to be set first;
  // settings such as the quality come after, or they would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * components);
  while (info.next_scanline < info.image_height) {
    // One row is built at a time with the samples of a pixel side by side: in RGB, pixel 2's blue
    // is at index 2 * 3 + 2 = 8. next_scanline is moved on by jpeg_write_scanlines, so it serves
    // as y and ends the loop.
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) row[size_t(x) * components + c] = JSAMPLE(pixel(x, int(info.next_scanline), c));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // jpeg_mem_dest allocates the buffer with malloc and may replace it as it grows. The pointer and
  // size are final after jpeg_finish_compress, so the copy is made here and the buffer is then
  // freed by hand.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// An Ogg Vorbis stream of a sine, frames sample frames long.
inline Bytes vorbis(int channels, long rate, int frames, int serial = 1) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  Bytes out;
  ogg_page og;
  // Moves finished pages from the stream to out. Without force a page comes out when libogg
  // considers it full enough; with force the packets still waiting are written as well, even if
  // the page is short.
  auto flush = [&](bool force) {
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.insert(out.end(), og.header, og.header + og.header_len);
      out.insert(out.end(), og.body, og.body + og.body_len);
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Vorbis requires audio to begin on a fresh page, so the three header packets are forced out
  // first. This also fills og before the loop below asks it for the end-of-stream mark.
  flush(true);
  int done = 0;
  bool ended = false;
  while (!ended) {
    // With frames = 2500 the steps are 1024, 1024, 452 and then 0. The zero step takes the other
    // branch, where writing 0 samples tells the encoder that the input is over.
    int step = std::min(1024, frames - done);
    if (step > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, step);
      for (int i = 0; i < step; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = 0.5f * std::sin(float(done + i) * (0.05f + 0.02f * c));
      vorbis_analysis_wrote(&vd, step);
      done += step;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    // One write can complete several blocks or none, so blocks are drained until none is ready,
    // and each block's packets are drained in turn.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
        if (ogg_page_eos(&og)) ended = true;
      }
    }
    // The end step is the last one even if no page marked as the end has come out yet; the forced
    // flush after the loop writes what is still held.
    if (step <= 0) ended = true;
  }
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A Speex item's data: the 80-byte header (its last field the PCM bytes to
// produce), an empty skipped block, then packets of one narrowband frame.
inline Bytes speex(uint32_t pcmBytes, int packets, int channels = 1) {
  SpeexMode const* mode = speex_lib_get_mode(SPEEX_MODEID_NB);
  void* encoder = speex_encoder_init(mode);
  int frameSize = 0;
  speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
  SpeexHeader header;
  speex_init_header(&header, 8000, channels, mode);
  header.frames_per_packet = 1;
  // The total has to be stored before speex_header_to_packet, which serialises the struct as it
  // stands.
  header.reserved2 = int(pcmBytes);
  int headerSize = 0;
  char* headerBytes = speex_header_to_packet(&header, &headerSize);
  Bytes out(headerBytes, headerBytes + headerSize);
  speex_header_free(headerBytes);
  putLe32(out, 0);  // nothing to skip
  SpeexBits bits;
  speex_bits_init(&bits);
  std::vector<float> frame(size_t(frameSize) * channels);
  for (int p = 0; p < packets; ++p) {
    for (int i = 0; i < frameSize * channels; ++i) frame[size_t(i)] = 8000.0f * std::sin(float(p * frameSize + i) * 0.1f);
    speex_bits_reset(&bits);
    // This mixes the interleaved frame down to mono in place and puts the stereo information into
    // the bits, so it must run before speex_encode reads the same buffer.
    if (channels == 2) speex_encode_stereo(frame.data(), frameSize, &bits);
    speex_encode(encoder, frame.data(), &bits);
    char packet[400];
    int bytes = speex_bits_write(&bits, packet, sizeof packet);
    // Each packet has two words in front: a flag that is 1 for the last packet, then the size in
    // bits. The size comes from whole bytes, so 20 bytes are stored as 160, padding bits included.
    putLe32(out, p == packets - 1 ? 1 : 0);
    putLe32(out, uint32_t(bytes * 8));
    out.insert(out.end(), packet, packet + bytes);
  }
  speex_bits_destroy(&bits);
  speex_encoder_destroy(encoder);
  return out;
}

// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// does not fit a signed int. Bytes 2C 01 00 00 read as 300.
inline uint32_t le32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t le16(uint8_t const* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace fixtures
