// Arbitrary bytes as a pending update left in the Lobby folder, as the
// package names the server sends, and as a package's listing. The installer may rename only inside its
// data folder, and the names it derives stay plain.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gamePackages.h"
#include "packageListing.h"
#include "programFiles.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
  static fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzz-pending-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1024) return 0;
  std::string text(reinterpret_cast<char const*>(data), size);

  std::optional<std::string> full = lobbyClientNS::fullPackageOf(text);
  if (full && full->size() + 8 != text.size()) std::abort();
  programFiles::made(programFiles::madeName::marker, text);
  if (std::optional<lobbyClientNS::packageListing> listing = lobbyClientNS::parsePackageListing(text)) {
    std::optional<lobbyClientNS::packageListing> again =
        lobbyClientNS::parsePackageListing(lobbyClientNS::formatPackageListing(*listing));
    if (!again || again->digest != listing->digest || again->size != listing->size || again->name != listing->name)
      std::abort();
  }

  fs::path root = scratch();
  fs::path folder = root / "data";
  fs::remove_all(folder);
  fs::create_directories(folder / "Lobby");
  std::ofstream(folder / "a.bin") << "a";
  std::ofstream(folder / "b.bin") << "b";
  std::ofstream(folder / "Lobby" / "ren.ren", std::ios::binary) << text;
  std::string message;
  lobbyClientNS::installPendingFiles(folder, "ren.ren", message);
  for (auto const& entry : fs::directory_iterator(root))
    if (entry.path() != folder) std::abort();  // something was renamed out of the data folder
  return 0;
}
