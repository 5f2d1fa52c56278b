#pragma once
// The game client's files and folders on Linux.
//
// Machine files (scripts, art archives) are looked for in two data roots,
// in this order: the user's data folder ($XDG_DATA_HOME/<app>/reeldata),
// where scripts that the server delivers are stored, and the
// installation's read-only data folder (<program folder>/reeldata). Each
// machine lives in a sub-folder named by its group. The client's own files,
// the preference file and the hot list, live in the user's configuration
// folder ($XDG_CONFIG_HOME/<app>/).
//
// Group names and machine codes come from the server: they become parts of
// a path only when they are plain names.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reelfaceNS {

struct CatalogRow;

inline constexpr std::size_t kMaxPlainNameLength = 64;

// A name without a slash, a backslash, "..", NUL or control characters, not
// empty and at most kMaxPlainNameLength bytes.
bool isPlainName(std::string_view name);

// The data roots, user folder first (framework paths, which are native).
std::vector<std::string> dataRoots();
std::string userDataRoot();

// The first existing file <root>/<relative> over the data roots; empty when none.
std::string findDataFile(std::string_view relative);
inline bool dataFileExists(std::string_view relative) { return !findDataFile(relative).empty(); }

// The regular files of a folder whose names, compared without regard to
// case as the systems that named the games' files did, equal `name` (or,
// with `containing`, contain it): the file of exactly that name first when
// there is one, then the others in the folder's order. Every search of the
// client for a machine's file by name goes through this one rule.
std::vector<std::string> filesNamedInAnyCase(std::string const& folder, std::string_view name,
                                             bool containing = false);

// The same search over folders each read once, for many searches in the
// same few folders (the catalogue looks for every machine's script and art
// in its group's folder). A folder is read at its first search; files made
// after that are not seen, so a listing lives for one such task only.
class FolderListings {
 public:
  std::vector<std::string> filesNamedInAnyCase(std::string const& folder, std::string_view name,
                                               bool containing = false);

 private:
  struct Entry {
    std::string lowerName, path;
  };
  std::vector<Entry> const& regularFilesOf(std::string const& folder);
  std::map<std::string, std::vector<Entry>, std::less<>> folders_;
};

// The preference file of a module name: the name with every character other
// than letters, digits and the blank replaced by a blank, cut to 26, ".pref".
std::string prefFileName(std::string_view moduleName);
std::string prefFilePath(std::string_view moduleName);
std::string hotListPath();

// The hot list: reads favourites into the catalogue's flag bit 0x8000 and
// the favourites-only flag; writes them back (atomically).
void readHotList(std::vector<CatalogRow>& catalogue, bool& favouritesOnly);
bool writeHotList(std::vector<CatalogRow> const& catalogue, bool favouritesOnly);
// The hot list read from text lines, for the reader and the tests.
void applyHotListLines(std::vector<std::string> const& lines, std::vector<CatalogRow>& catalogue,
                       bool& favouritesOnly);

// The machine's script, <root>/<group>/<code>.qcb, in the first data root
// that has it under that name in any case (a script shipped as "AB12.qcb"
// serves the code "ab12"); empty when none does.
std::string findMachineScript(CatalogRow const& row);
// The machine's script in one data root, found as above; empty when that root lacks it.
std::string findMachineScriptInRoot(std::string const& root, CatalogRow const& row, FolderListings& folders);

// The version trailer of a machine's script: 0 without a file, 1 without
// a trailer.
uint32_t readScriptVersion(CatalogRow const& row);
uint32_t scriptVersionOfFile(std::string const& path);

// Stores a script the server delivered as the machine's script, when the
// verifier accepts it: written to a temporary file in the user's machine
// folder and renamed over the old one. The error, or empty on success.
std::string storeDeliveredScript(CatalogRow const& row, std::span<uint8_t const> bytes);

// The files named `name` (in any case) in the folder below the data roots,
// in the roots' order. When no data root has one, the same below the copies
// of the data folder on the discs in the machine's drives: the drives are
// asked for through the framework's file system at the first such miss and
// kept until forgetCdDrives.
std::vector<std::string> openWithCdFallback(std::string const& folder, std::string_view name);
void forgetCdDrives();

// Adds a folder to the application's search path unless it is listed.
void addSearchDirOnce(std::string const& path);
void removeSearchDir(std::string const& path);

}  // namespace reelfaceNS
