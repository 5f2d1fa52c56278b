// machineart: draws the art and sounds of the catalogue machines into a
// data folder (machineArt.h).
//
//   machineart [--machines ID,ID,...] [--part I/K] DATA_FOLDER

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "machineArt.h"
#include "qApp.h"
#include "qError.h"
#include "toolUsage.h"

namespace {

// Reads the command line, starts the qShell application without a display, and has
// writeCatalogueArt draw the chosen machines. Arguments are checked in full before anything
// starts, so a bad one ends in the usage text with no file written. The exit code is 1 when
// drawing throws or when the machines written don't match those named.
constexpr char const* kUsage =
    "usage: machineart [--machines ID,ID,...] [--part I/K] DATA_FOLDER\n"
    "Draws every catalogue machine's art archives (variants 6, 8 and 1) into\n"
    "DATA_FOLDER/<group>/<code><letter>.sui, and the pay-line labels and the\n"
    "sounds into DATA_FOLDER; --machines draws only the machines named.\n"
    "--part I/K draws only the I-th of K shares of the catalogue (from 0; the\n"
    "shared archives with the first), so K runs side by side draw it all.\n";

bool parseIds(char const* text, std::vector<uint32_t>& ids) {
  std::string list(text);
  size_t start = 0;
  // The test is <= so that a trailing comma yields one more, empty item and is refused: "12," has
  // size 3 and the second pass starts at 3. An empty list fails the same way.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char* rest = nullptr;
    unsigned long id = std::strtoul(item.c_str(), &rest, 10);
    if (item.empty() || *rest != '\0' || id == 0 || id > 0xFFFF) return false;
    ids.push_back(uint32_t(id));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool parsePart(char const* text, machineArt::CataloguePart& part) {
  unsigned index = 0, count = 0;
  char end = 0;
  // The extra %c catches trailing text: "1/4" converts two fields and passes, "1/4x" converts
  // three and is refused. The index counts from 0, so "4/4" is refused too.
  if (std::sscanf(text, "%u/%u%c", &index, &count, &end) != 2 || count == 0 || count > 64 || index >= count) return false;
  part = {index, count};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  char const* const known[] = {"--machines", "--part", nullptr};
  if (toolUsage::hasUnknownOption(argc, argv, known)) return toolUsage::refuse(kUsage);
  std::vector<uint32_t> only;
  machineArt::CataloguePart part;
  char const* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--machines") == 0) {
      // The ++i consumes the value, so it isn't taken for the folder on the next pass. A repeated
      // --machines adds to the list.
      if (i + 1 >= argc || !parseIds(argv[++i], only)) return toolUsage::refuse(kUsage);
    } else if (std::strcmp(argv[i], "--part") == 0) {
      if (i + 1 >= argc || !parsePart(argv[++i], part)) return toolUsage::refuse(kUsage);
    } else if (!folder) {
      folder = argv[i];
    } else {
      return toolUsage::refuse(kUsage);
    }
  }
  if (!folder) return toolUsage::refuse(kUsage);
  try {
    // Set ahead of the start-up call so that it is in place by then. The final 0 keeps a value the
    // caller's environment already has.
    setenv("KESTOVAR_BACKEND", "headless", 0);
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, true);
    int written = machineArt::writeCatalogueArt(folder, only, part);
    qSh::qApp::app->internalTerminate();
    qSh::qApp::internalTermQShell();
    // Compared only for an undivided run, since one share of several may rightly write fewer
    // machines than were named. The archives that were drawn stay in place despite the exit code.
    if (!only.empty() && part.count == 1 && written != int(only.size())) {
      std::fprintf(stderr, "machineart: %zu machines named, %d of them in the catalogue\n", only.size(), written);
      return 1;
    }
  } catch (std::exception const& e) {
    std::fprintf(stderr, "machineart: %s\n", e.what());
    return 1;
  } catch (qSh::qError const& e) {
    std::cerr << "machineart: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
