// The runtime natives a script calls with the call word 0x80000000 + index,
// and the printf-like formatter three of them share. Every reference is
// checked against its block: a native given memory it cannot reach traces
// the fault and leaves the script's memory alone.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>

#include "qApp.h"
#include "qError.h"
#include "qFileSystem.h"
#include "qFile.h"
#include "scriptRuntime.h"

namespace reelfaceNS {

namespace {

constexpr size_t kTraceBufferBytes = 4096;
constexpr int kMaxFieldWidth = 4096;  // wider fields only pad, and would take long

int32_t signOf(int difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

// A name relative to a folder that does not climb out of it by its words.
bool isRelativeName(std::string_view name) {
  std::string normal(name);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.empty() || normal.front() == '/' || normal.find(':') != std::string::npos) return false;
  for (auto const& part : std::filesystem::path(normal))
    if (part == "..") return false;
  return true;
}

// Whether a file name is one of the machine's own: it begins with the
// machine's code, in any case, and what follows the code does not make it
// another machine's name: the end of the part before the first dot, one
// art letter ending that part, or anything but a digit. Codes are letters
// and the machine's number, so "n1001.qcb", "n10018.sui" and
// "n1001reels.wav" are n1001's and "n1002.qcb" and "n10012.qcb" are not.
// Nothing is a machine's without a code.
bool isMachinesOwnFile(std::string_view name, std::string_view code) {
  std::string_view stem = name.substr(0, name.find('.'));
  if (code.empty() || stem.size() < code.size() || strncasecmp(stem.data(), code.data(), code.size()) != 0) return false;
  std::string_view rest = stem.substr(code.size());
  return rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0])) || (rest.size() == 1 && std::strchr("681", rest[0]));
}

// A name of letters, digits, '.', '_' and '-' only: no blank, line break,
// control character, '=' or separator can make it mean more than one file
// of the folder, or surprise whatever reads the name back.
bool isPlainFileName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

// Both resolved: the path lies below the folder.
bool liesInside(std::filesystem::path const& path, std::filesystem::path const& folder) {
  auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

}  // namespace

std::optional<std::string> ScriptRuntime::scriptFilePath(std::string_view name, std::string const& native,
                                                         FileAccess access) {
  namespace fs = std::filesystem;
  auto refuse = [&](char const* why) -> std::optional<std::string> {
    trace(native + ": refused a path outside the machine's folder: " + why);
    return std::nullopt;
  };
  if (!isRelativeName(name)) return refuse("the name is absolute or climbs with \"..\"");
  if (fileFolders_.empty()) return refuse("no machine is set up");
  if (name.find_first_of("/\\") != std::string_view::npos) return refuse("the name leads into another folder");
  if (!isPlainFileName(name)) {
    trace(native + ": refused a file name with a character other than letters, digits, '.', '_' and '-'");
    return std::nullopt;
  }
  if (!isMachinesOwnFile(name, fileOwner_)) {
    trace(native + ": refused a file that is not its machine's own: " + std::string(name));
    return std::nullopt;
  }
  // The player's own folder comes first and is the only one a script may
  // change: the installation's files serve every player.
  size_t searched = access == FileAccess::Change ? 1 : fileFolders_.size();
  for (std::string const& folder : std::span(fileFolders_).first(searched)) {
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    if (error) continue;
    // The framework's lookup finds a name in any case.
    std::string wanted = folder + "/" + std::string(name);
    std::string found = qSh::qApp::fileSystem ? qSh::qApp::fileSystem->toNativePath(wanted.c_str()) : wanted;
    fs::path real = fs::canonical(found, error);
    if (error) continue;
    if (!liesInside(real, root)) return refuse("the name leads out of it through a link");
    if (fs::is_regular_file(real, error)) return found;
  }
  return std::nullopt;
}

void ScriptRuntime::callRuntimeNative(uint32_t index) {
  auto refused = [this](char const* native) { trace(std::string(native) + ": a reference outside the script's memory"); };
  switch (static_cast<RuntimeNative>(index)) {
    case RuntimeNative::Trace:
      trace("RT Trace: " + std::to_string(static_cast<int32_t>(arg(1))));
      break;
    case RuntimeNative::Sleep:
      rtSuspendRun(arg(1));
      break;
    case RuntimeNative::KillOthers:
      rtKillFunction(arg(1), nativeRunKey());
      break;
    case RuntimeNative::MemCopy:
    case RuntimeNative::MemCompare: {
      auto first = rtResolveRef(arg(1)), second = rtResolveRef(arg(2));
      uint32_t count = arg(3);
      bool copy = static_cast<RuntimeNative>(index) == RuntimeNative::MemCopy;
      if (count > first.size() || count > second.size()) {
        refused(copy ? "rtMemCopy" : "rtMemCompare");
        if (!copy) setResult(0);
        break;
      }
      if (copy) {
        if (count) std::memmove(first.data(), second.data(), count);
        setResult(arg(1));
      } else {
        setResult(count ? static_cast<uint32_t>(signOf(std::memcmp(first.data(), second.data(), count))) : 0);
      }
      break;
    }
    case RuntimeNative::MemFill: {
      auto target = rtResolveRef(arg(1));
      uint32_t count = arg(3);
      if (count > target.size()) {
        refused("rtMemFill");
        break;
      }
      if (count) std::memset(target.data(), static_cast<uint8_t>(arg(2)), count);
      setResult(arg(1));
      break;
    }
    case RuntimeNative::StrCopy:
    case RuntimeNative::StrAppend: {
      bool append = static_cast<RuntimeNative>(index) == RuntimeNative::StrAppend;
      auto target = rtResolveRef(arg(1));
      auto source = stringAt(arg(2));
      std::optional<std::string_view> existing = append ? stringAt(arg(1)) : std::string_view();
      if (!source || !existing || existing->size() + source->size() + 1 > target.size()) {
        refused(append ? "rtStrAppend" : "rtStrCopy");
        break;
      }
      std::string text(*source);  // the two may overlap
      std::memcpy(target.data() + existing->size(), text.c_str(), text.size() + 1);
      setResult(arg(1));
      break;
    }
    case RuntimeNative::StrCompare: {
      auto first = stringAt(arg(1)), second = stringAt(arg(2));
      if (!first || !second) {
        refused("rtStrCompare");
        setResult(0);
        break;
      }
      // string_view compares as unsigned char.
      setResult(static_cast<uint32_t>(signOf(first->compare(*second))));
      break;
    }
    case RuntimeNative::StrLength: {
      auto text = stringAt(arg(1));
      if (!text) refused("rtStrLength");
      setResult(text ? static_cast<uint32_t>(text->size()) : 0);
      break;
    }
    case RuntimeNative::TraceFormat:
    case RuntimeNative::TraceFormatLength: {
      std::string text = formatScriptString(1);
      if (text.size() >= kTraceBufferBytes) text.resize(kTraceBufferBytes - 1);
      trace(text);
      if (static_cast<RuntimeNative>(index) == RuntimeNative::TraceFormatLength) setResult(static_cast<uint32_t>(text.size()));
      break;
    }
    case RuntimeNative::Format: {
      std::string text = formatScriptString(2);
      auto target = rtResolveRef(arg(1));
      if (target.empty()) {
        refused("rtFormat");
        setResult(0);
        break;
      }
      if (text.size() + 1 > target.size()) {
        trace("rtFormat: the text does not fit its buffer and was cut");
        text.resize(target.size() - 1);
      }
      std::memcpy(target.data(), text.c_str(), text.size() + 1);
      setResult(static_cast<uint32_t>(text.size()));
      break;
    }
    case RuntimeNative::SeedRandom:
      randomState_ = arg(1);
      break;
    case RuntimeNative::Random: {
      int32_t n = static_cast<int32_t>(arg(1));
      int32_t drawn = static_cast<int32_t>(nextRandom15());
      setResult(n == 0 ? 0 : static_cast<uint32_t>(drawn % n));
      break;
    }
    case RuntimeNative::Assert:
      if (arg(3) == 0) {
        auto file = stringAt(arg(1));
        trace(std::string(file ? *file : "?") + "(" + std::to_string(static_cast<int32_t>(arg(2))) + ") : Assertion failed.");
      }
      break;
    case RuntimeNative::System:
      // A script may come from a server: it never gets a shell.
      trace("rtSystem: scripts may not run commands");
      setResult(static_cast<uint32_t>(-1));
      break;
    case RuntimeNative::FileExists:
    case RuntimeNative::FileRemove: {
      bool remove = static_cast<RuntimeNative>(index) == RuntimeNative::FileRemove;
      std::string const native = remove ? "rtFileRemove" : "rtFileExists";
      auto name = stringAt(arg(1));
      if (!name) refused(native.c_str());
      auto path = name ? scriptFilePath(*name, native, remove ? FileAccess::Change : FileAccess::Read) : std::nullopt;
      bool done = false;
      if (path) {
        try {
          qSh::qInputFile file(path->c_str());
          done = remove ? file.remove() : file.exists();
        } catch (qSh::qError const&) {
          done = false;
        }
      }
      setResult(remove ? (done ? 0 : 1) : (done ? 1 : 0));
      break;
    }
  }
}

std::string ScriptRuntime::formatScriptString(uint32_t formatWord) {
  std::string output;
  auto format = stringAt(arg(formatWord));
  if (!format) {
    trace("a format reference outside the script's memory");
    return output;
  }
  uint32_t const count = arg(kCountWord);
  uint32_t next = formatWord + 1;
  auto report = [&](char const* message) { trace("Error in " + std::string(*format) + " : " + message); };
  auto nextValue = [&] { return next < kArgumentWords ? arg(next++) : (++next, 0u); };

  std::string_view text = *format;
  for (size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c != '%') {
      output += c;
      ++at;
      continue;
    }
    size_t start = at++;
    std::string flags;
    while (at < text.size() && std::strchr("-+0#", text[at])) {
      if (flags.find(text[at]) != std::string::npos) {
        report("Redundant format specifier");
      } else {
        flags += text[at];
      }
      ++at;
    }
    auto digits = [&](int& number) {
      bool any = false;
      number = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = std::min(number * 10 + (text[at] - '0'), kMaxFieldWidth);
        ++at;
        any = true;
      }
      return any;
    };
    int width = 0, precision = 0;
    bool hasWidth = digits(width), hasPrecision = false;
    if (at < text.size() && text[at] == '.') {
      ++at;
      digits(precision);
      hasPrecision = true;
    }
    if (at >= text.size()) {
      output.append(text.substr(start));
      break;
    }
    char conversion = text[at++];
    if (conversion == '%') {
      output += '%';
      continue;
    }
    if (next > count) report("Too many format specifiers");
    std::string spec = "%" + flags;
    if (hasWidth) spec += std::to_string(width);
    if (hasPrecision) spec += "." + std::to_string(precision);
    spec += conversion;
    char buffer[2 * kMaxFieldWidth + 64];
    int written = 0;
    switch (conversion) {
      case 'd': case 'i': case 'c':
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(nextValue()));
        break;
      case 'o': case 'u': case 'x': case 'X':
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned>(nextValue()));
        break;
      case 'p':
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), reinterpret_cast<void*>(static_cast<uintptr_t>(nextValue())));
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        // The machine has no floating point: the word's integer value is printed.
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<double>(static_cast<int32_t>(nextValue())));
        break;
      case 's': {
        auto string = stringAt(nextValue());
        std::string value = string ? std::string(*string) : "(null)";
        output += [&] {
          std::string padded(value);
          if (hasPrecision && padded.size() > static_cast<size_t>(precision)) padded.resize(precision);
          if (padded.size() < static_cast<size_t>(width)) {
            std::string fill(width - padded.size(), ' ');
            padded = flags.find('-') != std::string::npos ? padded + fill : fill + padded;
          }
          return padded;
        }();
        continue;
      }
      default:
        report("Unsupported format specifier");
        output.append(text.substr(start, at - start));
        continue;
    }
    if (written > 0) output.append(buffer, std::min<size_t>(written, sizeof buffer - 1));
  }
  return output;
}

}  // namespace reelfaceNS
