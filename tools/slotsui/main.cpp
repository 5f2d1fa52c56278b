// slotsuigen: writes the game client's dialog archives and the machine
// lobby's art into the data folder.
//
//   slotsuigen DEFINITIONS_FOLDER WORK_FOLDER DATA_FOLDER
//
// The dialog definitions (text, tools/dialogc) come from DEFINITIONS_FOLDER;
// the pictures, animations and music are drawn here with cairo, written as
// PNG and WAV files into WORK_FOLDER with the archive tool's manifests, and
// packed into DATA_FOLDER: the dialog archives (Lobbya.sui, NewSlotsUIa.sui,
// optionsa.sui, msgdlga.sui, payoutwarndlga.sui, magnifydlga.sui,
// slotsmenua.sui, Reelfacea.sui, creditdlga.sui, slchata.sui) and the
// lobby's own files under VantrelSlots/.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "archiveTool.h"
#include "boxArt.h"
#include "dialogCompiler.h"
#include "lobbyArt.h"
#include "toolUsage.h"

namespace fs = std::filesystem;

namespace {

// An archive of a dialog definition at an entry, filler items before it
// and the given pictures after the entries they name.
struct ArchivePlan {
  std::string file;                 // under the data folder
  std::vector<std::string> lines;   // manifest lines by entry; empty = filler
};

void setLine(ArchivePlan& plan, int entry, std::string const& line) {
  if (int(plan.lines.size()) <= entry) plan.lines.resize(size_t(entry) + 1);
  plan.lines[size_t(entry)] = line;
}

void packPlan(ArchivePlan const& plan, fs::path const& work, fs::path const& data) {
  fs::path manifest = work / (fs::path(plan.file).filename().string() + ".txt");
  std::ofstream out(manifest);
  for (std::string const& line : plan.lines) out << (line.empty() ? "picture16 solid:1x1:00000000" : line) << "\n";
  out.close();
  fs::create_directories((data / plan.file).parent_path());
  suitcaseTool::pack(manifest.string(), (data / plan.file).string());
}

std::string compileDialog(fs::path const& definitions, fs::path const& work, std::string const& name) {
  fs::path out = work / (name + ".dlg");
  dialogc::compileFile((definitions / (name + ".txt")).string(), out.string());
  return "dialog " + out.string();
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: slotsuigen DEFINITIONS_FOLDER WORK_FOLDER DATA_FOLDER\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 4 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  try {
    fs::path definitions = argv[1], work = argv[2], data = argv[3];
    fs::create_directories(work);
    fs::create_directories(data / "VantrelSlots");
    suitcaseTool::application application;

    lobbyArt::Files art = lobbyArt::drawAll(work);

    ArchivePlan lobby{"Lobbya.sui", {}};
    setLine(lobby, 29, compileDialog(definitions, work, "machineLobby"));
    packPlan(lobby, work, data);

    ArchivePlan machines{"NewSlotsUIa.sui", {}};
    setLine(machines, 34, compileDialog(definitions, work, "machineDialog"));
    packPlan(machines, work, data);

    ArchivePlan options{"optionsa.sui", {}};
    for (auto const& [entry, file] : art.optionsPictures) setLine(options, entry, "picture16 " + file);
    setLine(options, 13, compileDialog(definitions, work, "options"));
    packPlan(options, work, data);

    for (auto const& [archive, name] : {std::pair{"msgdlga.sui", "messageBox"}, {"payoutwarndlga.sui", "highPayWarning"},
                                        {"magnifydlga.sui", "magnifier"}}) {
      ArchivePlan plan{archive, {}};
      setLine(plan, 1, compileDialog(definitions, work, name));
      packPlan(plan, work, data);
    }

    // The machine script's pop-up menu is a menu item, not a dialog.
    ArchivePlan menu{"slotsmenua.sui", {}};
    setLine(menu, 1, "menu " + compileDialog(definitions, work, "machineMenu").substr(std::string("dialog ").size()));
    packPlan(menu, work, data);

    // The small boxes: about (entry 2), credits (1), chat pane (10) and top ten (12).
    std::map<std::string, std::map<int, std::string>> boxes = boxArt::drawAll(work);
    for (auto const& [archive, entry, name] : {std::tuple{"Reelfacea.sui", 2, "aboutBox"}, {"creditdlga.sui", 1, "creditsBox"},
                                               {"slchata.sui", 10, "chatPane"}, {"slchata.sui", 12, "topTen"}})
      boxes[archive][entry] = compileDialog(definitions, work, name);
    for (auto const& [archive, lines] : boxes) {
      ArchivePlan plan{archive, {}};
      for (auto const& [entry, line] : lines) setLine(plan, entry, line);
      packPlan(plan, work, data);
    }

    for (auto const& [file, pictures] : art.archives) {
      ArchivePlan plan{file, {}};
      for (auto const& [entry, line] : pictures) setLine(plan, entry, line);
      packPlan(plan, work, data);
    }
    for (auto const& [file, manifest] : art.animations)
      suitcaseTool::packQsa(manifest, (data / file).string());
    fs::copy_file(art.music, data / "VantrelSlots/Vantrel_Lobby1.wav", fs::copy_options::overwrite_existing);
  } catch (std::exception const& e) {
    std::cerr << "slotsuigen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Cairo's text goes through fontconfig, which keeps its configuration and
// caches for the life of the process; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
