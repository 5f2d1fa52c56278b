// Updater: installs an update package the lobby downloaded, then writes the
// marker the lobby waits for.
//
//   Updater [/L] PACKAGE
//
// PACKAGE lies in the Lobby folder of the lobby's data folder; its files are
// installed into that data folder. /L marks the lobby's own package.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "programFiles.h"
#include "qApp.h"
#include "toolUsage.h"
#include "updatePackage.h"

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: Updater [/L] PACKAGE\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  bool own = argc == 3 && std::string(argv[1]) == "/L";
  if ((argc != 2 && !own) || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::filesystem::path package = std::filesystem::absolute(argv[argc - 1]);
  std::filesystem::path dataFolder = package.parent_path().parent_path();
  if (package.parent_path().filename() != programFiles::kLobbyFolder) {
    std::cerr << "ERROR: Updater: a package must lie in the lobby's Lobby folder\n";
    return 2;
  }
  setenv("KESTOVAR_BACKEND", "headless", 0);
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, false);
  int status = 0;
  try {
    lobbyUpdater::installPackage(dataFolder, package);
  } catch (std::exception const& e) {
    // A line the lobby's log and an operator's search find as an error.
    std::cerr << "ERROR: Updater: " << e.what() << "\n";
    status = 1;
  }
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return status;
}
