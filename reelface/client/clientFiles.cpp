/*
 * Turns machine and module names into paths and reads or writes the files behind them. Searches
 * for a machine's files take the data roots in order, user folder first, and go through
 * FolderListings, which reads a folder once and compares names in lower case. Disc drives are
 * asked only after both roots miss, and their list stays in the client module until it is reset.
 * Group and code must pass isPlainName before machineScriptPath joins them into a path, since that
 * function does not check them itself.
 */
#include "clientFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "clientState.h"
#include "programFiles.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "scriptFile.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPrefNameLength = 26;
constexpr char kHotListFlagWord[] = "inhotlist";

std::string joinPath(std::string const& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// The error_code overload turns a missing or unreachable path into false instead of an exception.
// A link counts by what it points to.
bool fileExists(std::string const& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

// Two dots are refused anywhere, so "a..b" fails as well as "..". NUL falls under the test for
// bytes below 0x20. The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 names, from
// comparing as negative and being refused.
bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxPlainNameLength || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::string userDataRoot() {
  return joinPath(qSh::qApp::app->getAppSupportDir().getFullPath(), programFiles::kServerDataFolder);
}

std::vector<std::string> dataRoots() {
  return {userDataRoot(), joinPath(qSh::qApp::app->getAppDir().getFullPath(), programFiles::kServerDataFolder)};
}

std::string findDataFile(std::string_view relative) {
  for (std::string const& root : dataRoots()) {
    std::string path = joinPath(root, relative);
    if (fileExists(path)) return path;
  }
  return {};
}

std::vector<std::string> filesNamedInAnyCase(std::string const& folder, std::string_view name, bool containing) {
  return FolderListings().filesNamedInAnyCase(folder, name, containing);
}

namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

}  // namespace

std::vector<std::string> FolderListings::filesNamedInAnyCase(std::string const& folder, std::string_view name,
                                                             bool containing) {
  std::string exact = joinPath(folder, name);
  // An exact hit is returned alone and without reading the folder, so spellings in another case
  // are left out, and a file made after the folder was listed is still found here.
  if (!containing && fileExists(exact)) return {exact};
  std::string const wanted = lowerCase(name);
  std::vector<std::string> found;
  for (Entry const& entry : regularFilesOf(folder)) {
    bool matches = containing ? entry.lowerName.find(wanted) != std::string::npos : entry.lowerName == wanted;
    if (matches) found.push_back(entry.path);
  }
  return found;
}

std::vector<FolderListings::Entry> const& FolderListings::regularFilesOf(std::string const& folder) {
  auto known = folders_.find(folder);
  if (known != folders_.end()) return known->second;
  // The entry is made before the folder is opened, so a folder that cannot be opened is remembered
  // as empty and not tried again.
  std::vector<Entry>& entries = folders_[folder];
  // Read with readdir, not std::filesystem: a machine folder holds hundreds
  // of files, and a path object per name cost more than the search itself.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return entries;
  while (dirent const* entry = ::readdir(dir.get())) {
    std::string path = joinPath(folder, entry->d_name);
    bool regular = entry->d_type == DT_REG;
    // Some file systems report no type, and a link's type says nothing of its target; these two
    // cases cost an extra file check.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) regular = fileExists(path);
    if (regular) entries.push_back({lowerCase(entry->d_name), std::move(path)});
  }
  return entries;
}

std::string prefFileName(std::string_view moduleName) {
  // The cut comes first, then the replacement byte by byte: "Slots_2/Beta" becomes "Slots 2
  // Beta.pref". Names that differ only after 26 bytes, or only in replaced characters, share one
  // file.
  std::string name(moduleName.substr(0, kPrefNameLength));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') c = ' ';
  return name + ".pref";
}

std::string prefFilePath(std::string_view moduleName) {
  return joinPath(qSh::qApp::app->getPrefsDir().getFullPath(), prefFileName(moduleName));
}

std::string hotListPath() { return joinPath(qSh::qApp::app->getPrefsDir().getFullPath(), programFiles::kHotListFile); }

void applyHotListLines(std::vector<std::string> const& lines, std::vector<CatalogRow>& catalogue,
                       bool& favouritesOnly) {
  std::map<std::string, CatalogRow*, std::less<>> byCode;
  // emplace keeps the first row when a code occurs twice, so only that one gets marked. The
  // pointers hold because the catalogue is not resized here.
  for (CatalogRow& row : catalogue) byCode.emplace(row.code, &row);
  int marked = 0;
  for (std::string const& line : lines) {
    // The word is sought anywhere in the line and blanks around the equals sign are skipped, so
    // "inhotlist=yes" works like "inhotlist = yes". Anything after "yes", even a blank, makes the
    // flag false. The last such line wins.
    std::size_t word = line.find(kHotListFlagWord);
    if (word != std::string::npos) {
      std::size_t at = word + std::strlen(kHotListFlagWord);
      while (at < line.size() && line[at] == ' ') ++at;
      if (at < line.size() && line[at] == '=') {
        ++at;
        while (at < line.size() && line[at] == ' ') ++at;
        favouritesOnly = line.compare(at, std::string::npos, "yes") == 0;
      }
    }
    // A code has to match the whole line, case included. Marks are only added: a row that no line
    // names keeps the flag it had.
    auto row = byCode.find(line);
    if (row != byCode.end()) {
      row->second->flags |= cgHotListed;
      ++marked;
    }
  }
  // With no line matching a machine, a favourites-only view could come up empty, so the filter
  // goes off whatever the file said.
  if (marked == 0) favouritesOnly = false;
}

void readHotList(std::vector<CatalogRow>& catalogue, bool& favouritesOnly) {
  std::ifstream file(hotListPath());
  if (!file) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line) && lines.size() < 10000;) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  applyHotListLines(lines, catalogue, favouritesOnly);
}

bool writeHotList(std::vector<CatalogRow> const& catalogue, bool favouritesOnly) {
  std::string text = favouritesOnly ? "inhotlist = yes\n" : "inhotlist = no\n";
  for (CatalogRow const& row : catalogue)
    if (row.flags & cgHotListed) text += row.code + "\n";
  return programFiles::saveWhole(hotListPath(), text);
}

uint32_t scriptVersionOfFile(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  file.seekg(-8, std::ios::end);
  if (!file) {
    // Shorter than the trailer: a file without a version.
    return fileExists(path) ? 1 : 0;
  }
  unsigned char tail[8];
  if (!file.read(reinterpret_cast<char*>(tail), 8)) return 1;
  if (std::memcmp(tail, "VeRs", 4) != 0) return 1;
  // The version is stored low byte first: 05 01 00 00 after "VeRs" gives 261. With signed bytes, a
  // value from 0x80 up would spread its sign over the higher bits.
  return uint32_t(tail[4]) | uint32_t(tail[5]) << 8 | uint32_t(tail[6]) << 16 | uint32_t(tail[7]) << 24;
}

namespace {

// The machine's script below a data folder (the folder that holds reeldata).
std::string machineScriptPath(std::string const& dataFolder, CatalogRow const& row) {
  return joinPath(dataFolder, programFiles::made(programFiles::madeName::machineScript, row.group + "/" + row.code));
}

}  // namespace

std::string findMachineScriptInRoot(std::string const& root, CatalogRow const& row, FolderListings& folders) {
  if (!isPlainName(row.group) || !isPlainName(row.code)) return {};
  // Only the last part of the path is kept, so it does not matter that root is the data folder
  // itself here and not the folder that holds it.
  std::string leaf = fs::path(machineScriptPath(root, row)).filename().string();
  std::vector<std::string> found = folders.filesNamedInAnyCase(joinPath(root, row.group), leaf);
  return found.empty() ? std::string() : found.front();
}

std::string findMachineScript(CatalogRow const& row) {
  FolderListings folders;
  for (std::string const& root : dataRoots())
    if (std::string found = findMachineScriptInRoot(root, row, folders); !found.empty()) return found;
  return {};
}

uint32_t readScriptVersion(CatalogRow const& row) {
  std::string path = findMachineScript(row);
  return path.empty() ? 0 : scriptVersionOfFile(path);
}

std::string storeDeliveredScript(CatalogRow const& row, std::span<uint8_t const> bytes) {
  if (!isPlainName(row.group) || !isPlainName(row.code)) return "the machine's folder or code is not a plain name";
  ScriptImage image;
  std::string error;
  // The size is checked before the parser runs, and the verifier needs the parsed image. Nothing
  // is written until all three checks pass, so a refused delivery leaves the machine's old script
  // in place.
  if (bytes.size() > kMaxScriptFileBytes) return "the delivered script is too large";
  if (!parseScriptImage(bytes, image, error)) return "the delivered script is malformed: " + error;
  if (auto fault = verifyScript(image)) return "the delivered script fails the verifier: " + *fault;
  // This takes the support folder, not userDataRoot, because the path made below it already
  // includes the data folder.
  std::string path = machineScriptPath(qSh::qApp::app->getAppSupportDir().getFullPath(), row);
  if (!programFiles::saveWhole(path, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())))
    return "cannot write " + path;
  return {};
}

namespace {

// Collects the roots of the drives the file system names, up to as many
// as a system has letters for.
class discCollector : public qSh::qDirIterator {
 public:
  static constexpr std::size_t kMaxDrives = 26;
  bool visitEntry(qSh::qFSEntry* entry, void*) override {
    roots.push_back(joinPath(entry->getFullPath(), programFiles::kServerDataFolder));
    return roots.size() < kMaxDrives;
  }
  std::vector<std::string> roots;
};

std::vector<std::string> const& discDataRoots() {
  std::optional<std::vector<std::string>>& roots = clientModule().discDataRoots;
  // An empty list is stored too, so without drives the file system is not asked again until
  // forgetCdDrives. That call also ends the life of the reference returned here.
  if (!roots) {
    discCollector collector;
    if (qSh::qApp::fileSystem) qSh::qApp::fileSystem->iterateCDDrives(collector, nullptr);
    roots = std::move(collector.roots);
  }
  return *roots;
}

std::vector<std::string> filesBelow(std::vector<std::string> const& roots, std::string const& folder,
                                    std::string_view name, FolderListings& folders) {
  std::vector<std::string> found;
  for (std::string const& root : roots) {
    std::string where = folder.empty() ? root : joinPath(root, folder);
    std::vector<std::string> here = folders.filesNamedInAnyCase(where, name);
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

}  // namespace

std::vector<std::string> openWithCdFallback(std::string const& folder, std::string_view name) {
  FolderListings folders;
  std::vector<std::string> found = filesBelow(dataRoots(), folder, name, folders);
  return found.empty() ? filesBelow(discDataRoots(), folder, name, folders) : found;
}

void forgetCdDrives() { clientModule().discDataRoots.reset(); }

void addSearchDirOnce(std::string const& path) {
  qSh::qApp& app = *qSh::qApp::app;
  // The paths are compared as text, so path has to be spelled the way getFullPath gives it to be
  // recognised.
  for (qSh::qDir const* dir : app.getAppSearchPath())
    if (path == dir->getFullPath()) return;
  app.addSearchDirectory(qSh::qDir(path.c_str()));
}

void removeSearchDir(std::string const& path) {
  qSh::qApp::app->removeSearchDirectory(qSh::qDir(path.c_str()));
}

}  // namespace reelfaceNS
