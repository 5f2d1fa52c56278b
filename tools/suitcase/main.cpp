// suitcase-tool: list, extract and pack suitcase archives.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "archiveTool.h"
#include "qError.h"
#include "toolUsage.h"

namespace {

constexpr char const* kUsage =
    "usage: suitcase-tool list ARCHIVE\n"
    "       suitcase-tool extract [--raw] ARCHIVE INDEX OUTPUT\n"
    "       suitcase-tool pack MANIFEST ARCHIVE\n"
    "       suitcase-tool qsa MANIFEST ARCHIVE\n"
    "       suitcase-tool stream MANIFEST STREAM\n"
    "Pictures are extracted as PNG, sounds as WAV, other items as their data;\n"
    "--raw extracts any item's data as stored. The manifest format is\n"
    "described in tools/suitcase/archiveTool.h; an animation stream lists\n"
    "its frames and extracts frame INDEX as a PNG.\n";

// An index is a whole decimal number and nothing else.
std::optional<int> parseIndex(char const* text) {
  // from_chars accepts a leading minus but no plus sign or leading space, so "-1" parses as -1 and
  // is left to main's check for negatives. "12x" stops at the x, short of the end, and gives no
  // value, as does a number too large for an int.
  int value = 0;
  char const* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || text == end) return std::nullopt;
  return value;
}

}  // namespace

// Exit status 0 means the operation finished, 1 that an exception ended it, and 2 that the index
// was rejected before extract ran.
int main(int argc, char** argv) {
  static char const* const kOptions[] = {"--raw", nullptr};
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (toolUsage::hasUnknownOption(argc, argv, kOptions)) return toolUsage::refuse(kUsage);
  std::string command = argc > 1 ? argv[1] : "";
  try {
    // Made inside the try block, so the application exists while the operation runs and is gone
    // again before a handler prints its message.
    suitcaseTool::application framework;
    if (command == "list" && argc == 3) {
      suitcaseTool::list(argv[2], std::cout);
    } else if (command == "extract" && (argc == 5 || argc == 6)) {
      // raw doubles as an offset of 0 or 1: INDEX is argv[3] without the option and argv[4] with
      // it.
      bool raw = argc == 6;
      // The longer form is accepted only with --raw directly after the command.
      if (raw && std::string(argv[2]) != "--raw") return toolUsage::refuse(kUsage);
      std::optional<int> index = parseIndex(argv[3 + raw]);
      if (!index || *index < 0) {
        std::cerr << "suitcase-tool: the index \"" << argv[3 + raw] << "\" "
                  << (index ? "is invalid: entries count from 0" : "is not a number") << "\n";
        return 2;
      }
      suitcaseTool::extract(argv[2 + raw], *index, argv[4 + raw], raw);
    } else if (command == "pack" && argc == 4) {
      suitcaseTool::pack(argv[2], argv[3]);
    } else if (command == "qsa" && argc == 4) {
      suitcaseTool::packQsa(argv[2], argv[3]);
    } else if (command == "stream" && argc == 4) {
      suitcaseTool::packStream(argv[2], argv[3]);
    } else {
      return toolUsage::refuse(kUsage);
    }
  } catch (std::exception const& e) {
    std::cerr << "suitcase-tool: " << e.what() << "\n";
    return 1;
  } catch (qSh::qError const& e) {
    // qError has its own handler because its text comes from getMessage(), not what().
    std::cerr << "suitcase-tool: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
