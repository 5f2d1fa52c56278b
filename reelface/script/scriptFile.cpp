/*
 * Turns the bytes of a script file into a ScriptImage and back. parseScriptImage walks the input
 * once through a ByteReader, whose position moves on with each successful read, so the sections
 * must be taken in file order. The first read that does not fit ends the parse with a reason, and
 * the image keeps the entries completed before it. writeScriptImage emits the same sections in the
 * same order, and both sides count only functions that have code.
 */
#include "scriptFile.h"

#include <cstring>

#include "scriptCode.h"

namespace reelfaceNS {

namespace {

constexpr char kTrailerMark[4] = {'V', 'e', 'R', 's'};

// Keeps at_ within the span: each read checks its bounds first, and one that fails leaves both the
// position and its output as they were.
class ByteReader {
 public:
  explicit ByteReader(std::span<uint8_t const> bytes) : bytes_(bytes) {}
  bool read(uint32_t size, uint32_t& value) {
    if (remaining() < size) return false;
    value = readLE(bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool readCString(std::string& text) {
    for (uint32_t i = at_; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) {
        // The terminator is consumed but not stored: with at_ 5 and the zero at 7, the text gets 2
        // characters and at_ becomes 8.
        text.assign(reinterpret_cast<char const*>(bytes_.data() + at_), i - at_);
        at_ = i + 1;
        return true;
      }
    }
    return false;
  }
  bool readBytes(uint32_t size, std::vector<uint8_t>& out) {
    if (remaining() < size) return false;
    out.assign(bytes_.begin() + at_, bytes_.begin() + at_ + size);
    at_ += size;
    return true;
  }
  uint32_t remaining() const { return static_cast<uint32_t>(bytes_.size() - at_); }
  uint8_t const* here() const { return bytes_.data() + at_; }

 private:
  std::span<uint8_t const> bytes_;
  uint32_t at_ = 0;
};

// Lowest byte first: 0x1234 in 2 bytes gives 0x34, 0x12. Bits above the requested width are
// dropped.
void appendLE(std::vector<uint8_t>& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool parseScriptImage(std::span<uint8_t const> bytes, ScriptImage& image, std::string& error) {
  image = ScriptImage{};
  // Checked before the reader is built, as its positions and remaining() are 32-bit.
  if (bytes.size() > kMaxScriptFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxScriptFileBytes) + " bytes";
    return false;
  }
  ByteReader in(bytes);
  uint32_t value = 0;
  if (!in.read(1, value)) {
    error = "the file ends before its debug flag";
    return false;
  }
  image.debugFlag = static_cast<uint8_t>(value);
  if (image.debugFlag != 0) {
    if (!in.read(4, value)) {
      error = "the file ends in its symbol count";
      return false;
    }
    // The count is taken as signed, so 0xFFFFFFFF is -1 and reads no symbols.
    for (int32_t count = static_cast<int32_t>(value); count > 0; --count) {
      ScriptSymbol symbol;
      if (!in.read(2, value) || !in.readCString(symbol.name)) {
        error = "the file ends inside its symbols";
        return false;
      }
      symbol.number = static_cast<int16_t>(value);
      image.symbols.push_back(std::move(symbol));
    }
  }
  if (!in.read(4, value)) {
    error = "the file ends in its event binding count";
    return false;
  }
  for (int32_t count = static_cast<int32_t>(value); count > 0; --count) {
    RTEventBinding binding;
    if (!in.read(4, binding.eventClass) || !in.read(4, binding.eventCode) ||
        !in.read(4, binding.functionId)) {
      error = "the file ends inside its event bindings";
      return false;
    }
    image.bindings.push_back(binding);
  }
  if (!in.read(4, value)) {
    error = "the file ends in its function count";
    return false;
  }
  // Every function the count announces must be there: a file cut short
  // (a download that broke off, a copy that failed) is not run in part.
  for (int32_t count = static_cast<int32_t>(value); count > 0;) {
    ScriptFunctionEntry entry;
    uint32_t length = 0;
    // These reads leave value alone, because the message below still needs it as the announced
    // total.
    if (!in.read(4, entry.id) || !in.read(4, length) || !in.readBytes(length, entry.code)) {
      error = "the file ends inside its functions, " + std::to_string(count) + " of " +
              std::to_string(static_cast<int32_t>(value)) + " still to come";
      return false;
    }
    // An entry without code is kept but not counted: a count of 2 with lengths 5, 0, 7 reads three
    // entries.
    if (!entry.code.empty()) --count;
    image.functions.push_back(std::move(entry));
  }
  // The trailer must be exactly what is left; with a ninth byte, all nine go to unreadBytes.
  if (in.remaining() == 8 && std::memcmp(in.here(), kTrailerMark, 4) == 0) {
    image.version = readLE(in.here() + 4, 4);
  } else {
    image.unreadBytes = in.remaining();
  }
  return true;
}

std::vector<uint8_t> writeScriptImage(ScriptImage const& image) {
  std::vector<uint8_t> out;
  out.push_back(image.debugFlag);
  // With a zero flag, symbols held by the image are left out, since the parser would take their
  // count for the binding count.
  if (image.debugFlag != 0) {
    appendLE(out, static_cast<uint32_t>(image.symbols.size()), 4);
    for (auto const& symbol : image.symbols) {
      appendLE(out, static_cast<uint16_t>(symbol.number), 2);
      out.insert(out.end(), symbol.name.begin(), symbol.name.end());
      out.push_back(0);
    }
  }
  appendLE(out, static_cast<uint32_t>(image.bindings.size()), 4);
  for (auto const& binding : image.bindings) {
    appendLE(out, binding.eventClass, 4);
    appendLE(out, binding.eventCode, 4);
    appendLE(out, binding.functionId, 4);
  }
  // Counting entries without code here would make the parser look for functions past the last one.
  uint32_t withCode = 0;
  for (auto const& function : image.functions) withCode += function.code.empty() ? 0 : 1;
  appendLE(out, withCode, 4);
  for (auto const& function : image.functions) {
    appendLE(out, function.id, 4);
    appendLE(out, static_cast<uint32_t>(function.code.size()), 4);
    out.insert(out.end(), function.code.begin(), function.code.end());
  }
  if (image.version) {
    out.insert(out.end(), kTrailerMark, kTrailerMark + 4);
    appendLE(out, *image.version, 4);
  }
  return out;
}

}  // namespace reelfaceNS
