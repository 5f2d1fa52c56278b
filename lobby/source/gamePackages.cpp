/*
 * Works out which update package a game needs, and carries out the file renames that an update
 * left pending. A package's ini file gives its installed version, checkPackage weighs that against
 * a game's limits, and updatePackageName turns the two versions into a file name. For an install,
 * checkPendingUpdate parses and vets one recorded line, then installPendingFiles acts on it
 * through pendingName, which holds each side's folder open so that renames go by descriptor and
 * not by path. The functions take no lock themselves, so a caller that needs exclusion holds a
 * packageInstallLock around them.
 */
#include "gamePackages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <system_error>
#include <utility>

#include "dataFolderFiles.h"
#include "programFiles.h"
#include "qIniFile.h"

namespace lobbyClientNS {

namespace fs = std::filesystem;

namespace {

// A name the library makes below the data folder in the Lobby folder, as
// it lies in that folder.
std::string nameInLobbyFolder(std::string const& made) {
  // The extra one drops the separator after the folder name, so `made` must be a name that
  // programFiles places in the Lobby folder.
  return made.substr(std::string_view(programFiles::kLobbyFolder).size() + 1);
}

// checkPendingUpdate applies this to the new file's name on top of isPackageFileName, so that side
// may have 254 characters and the target 255.
constexpr size_t kLongestNewName = 254;
constexpr size_t kLongestTargetName = 255;
// Bounds only the lengthened names backUp falls back to; its first backup name is tried whatever
// the length.
constexpr size_t kLongestBackupName = 200;

// A name that is not plain, a file that is absent or not regular, and a missing key all give
// nothing, so callers cannot tell them apart.
std::optional<std::string> readPackageText(fs::path const& lobbyFolder, std::string const& package, char const* key) {
  std::string versionFile = versionFileName(package);
  if (!isPlainRelativePath(versionFile)) return std::nullopt;
  fs::path file = lobbyFolder / versionFile;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  qSh::qIniFile ini(file.c_str());
  char const* value = ini.getStr(package.c_str(), key, nullptr);
  if (!value) return std::nullopt;
  return std::string(value);
}

// A version byte as one character of a package name, when it makes a plain
// file-name character: a byte past 'z' - '0' would wrap into punctuation
// and path separators.
std::optional<char> versionCharacter(uint32_t byte) {
  char c = char(byte + '0');
  // Bytes 0 to 9 give digits, 17 to 42 capitals and 49 to 74 small letters, while 10 would give
  // ':' and is refused. The sum is compared before narrowing, because 255 + 48 = 303 does not fit
  // a char.
  if (byte + '0' > 'z' || !std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  return c;
}

std::string installerError(std::string const& what) {
  return "Installer Error: the file " + what;
}

}  // namespace

bool isPlainRelativePath(std::string const& name) {
  if (name.empty() || name.front() == '/') return false;
  // This also refuses a zero byte, which would cut the name short wherever it is passed on as a C
  // string.
  for (char c : name)
    if (std::iscntrl(static_cast<unsigned char>(c))) return false;
  // A trailing slash shows up as an empty last part, so "Decks/" is refused; a doubled slash
  // inside a path adds no part and passes.
  for (fs::path const& part : fs::path(name)) {
    std::string text = part.string();
    if (text.empty() || text == "." || text == "..") return false;
  }
  return true;
}

bool isPackageFileName(std::string const& name) {
  if (!isPlainRelativePath(name) || name.size() > kLongestTargetName) return false;
  // Kept beside it, a file's backup must be a name the file system takes.
  if (programFiles::made(programFiles::madeName::backup, fs::path(name).filename().string()).size() > NAME_MAX)
    return false;
  for (char c : name)
    if (c == '=' || !std::isprint(static_cast<unsigned char>(c))) return false;
  // front() and back() need a part that is not empty, which isPlainRelativePath has already made
  // sure of.
  for (fs::path const& part : fs::path(name)) {
    std::string text = part.string();
    if (text.front() == ' ' || text.back() == ' ') return false;
  }
  return true;
}

std::string shownName(std::string const& name) {
  std::string text;
  for (unsigned char c : name) {
    // The longest piece, such as "\xFF", is four characters and the terminator. A backslash is
    // printable and stays as it is, so the result is for reading, not for turning back into the
    // name.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, std::isprint(c) ? "%c" : "\\x%02X", c);
    text += escaped;
  }
  return text;
}

std::string versionFileName(std::string const& package) {
  return nameInLobbyFolder(programFiles::made(programFiles::madeName::versionFile, package));
}

uint32_t readPackageVersion(fs::path const& lobbyFolder, std::string const& package) {
  std::optional<std::string> text = readPackageText(lobbyFolder, package, "PkgVersion");
  if (!text) return 0;
  // Text that does not begin with a number gives 0, just as a missing file does.
  return uint32_t(std::strtol(text->c_str(), nullptr, 10));
}

std::optional<std::string> readPackageHelp(fs::path const& lobbyFolder, std::string const& package) {
  return readPackageText(lobbyFolder, package, "PkgHelp");
}

std::optional<std::string> readPackageHelpName(fs::path const& lobbyFolder, std::string const& package) {
  return readPackageText(lobbyFolder, package, "PkgHelpName");
}

std::string updatePackageName(std::string const& package, uint32_t installed, uint32_t required) {
  // The download lands in the Lobby folder.
  auto archive = [](std::string const& stem) {
    return nameInLobbyFolder(programFiles::made(programFiles::madeName::packageArchive, stem));
  };
  std::string digits;
  // Versions 0x01000203 and 0x01000204 give "1023" and "1024", so the stem becomes the package
  // name and "10231024". One byte without a usable character is enough to fall back to the full
  // package.
  for (uint32_t version : {installed, required})
    for (int shift = 24; shift >= 0; shift -= 8) {
      std::optional<char> c = versionCharacter((version >> shift) & 0xFF);
      if (!c) return archive(package);
      digits += *c;
    }
  return archive(installed == 0 ? package : package + digits);
}

// With minimum 7 and version 9, an installed 5 updates from 5, 8 needs nothing although it is
// older than 9, and 12 updates from 0, which selects the full package. An absent package counts as
// 0, so a minimum of 0 asks for no download.
packageCheck checkPackage(std::string const& package, uint32_t installed, uint32_t minimum, uint32_t version) {
  packageCheck check;
  check.installed = installed;
  check.required = version;
  if (installed < minimum) check.updateNeeded = true;
  else if (installed > version) check.updateNeeded = true, check.installed = 0;
  if (check.updateNeeded) check.fileName = updatePackageName(package, check.installed, version);
  return check;
}

bool isLobbyPackage(std::string const& name) {
  return name.rfind("LobbyClient", 0) == 0 || name.rfind("SALobbyClient", 0) == 0;
}

std::optional<std::string> fullPackageOf(std::string const& name) {
  size_t dot = name.find('.');
  size_t stem = dot == std::string::npos ? name.size() : dot;
  // Eight digits and at least one character of the package's own name: "Foo10231024.SUI" has a
  // stem of 11 and gives "Foo.SUI".
  if (stem < 9) return std::nullopt;
  for (size_t i = stem - 8; i < stem; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
  return name.substr(0, stem - 8) + name.substr(stem);
}

namespace {

// One side of a pending update: its name relative to the data folder, and
// its folder opened without following links.
struct pendingName {
  pendingName(fs::path const& dataFolder, std::string const& relative)
      : relative(relative), leaf(fs::path(relative).filename().string()), folder(dataFolder, fs::path(relative).parent_path(), false) {}
  // None stands both for an absent name and for a folder that did not open; refused() separates a
  // missing folder from one that is there but cannot be used.
  folderBelow::entry kind() const { return folder.open() ? folder.at(leaf) : folderBelow::entry::none; }
  // A link on the way or at the name, or a folder at the name.
  bool refused() const { return (!folder.open() && !folder.missing()) || kind() == folderBelow::entry::other; }

  std::string relative, leaf;
  folderBelow folder;
};

// RENAME_NOREPLACE makes the kernel fail the call when the target name exists, so no gap lies
// between a check and the rename. Both folders must be on one file system.
bool renameNoReplace(pendingName const& from, std::string const& fromLeaf, pendingName const& to, std::string const& toLeaf) {
  return from.folder.open() && to.folder.open() &&
         ::renameat2(from.folder.fd(), fromLeaf.c_str(), to.folder.fd(), toLeaf.c_str(), RENAME_NOREPLACE) == 0;
}

// Moves the target aside, deleting an earlier backup when it holds the name. If that fails too, as
// when a folder has the name, the ending is added again: "x.dat.bak", then "x.dat.bak.bak". The
// length limit also ends the loop when every rename fails for another reason.
bool backUp(pendingName const& target) {
  std::string backup = programFiles::made(programFiles::madeName::backup, target.leaf);
  while (!renameNoReplace(target, target.leaf, target, backup)) {
    bool replaced = ::unlinkat(target.folder.fd(), backup.c_str(), 0) == 0 &&
                    renameNoReplace(target, target.leaf, target, backup);
    if (replaced) return true;
    backup = programFiles::made(programFiles::madeName::backup, backup);
    // The limit counts the name below the data folder, wherever that lies.
    if (target.relative.size() + backup.size() - target.leaf.size() > kLongestBackupName) return false;
  }
  return true;
}

}  // namespace

std::optional<pendingUpdate> checkPendingUpdate(fs::path const& dataFolder, std::string const& name, std::string& message) {
  std::string line;
  {
    std::ifstream in(dataFolder / programFiles::kLobbyFolder / name);
    if (!in) {
      message = installerError(name + " could not be opened. Please restart your system and run the updater again.");
      return std::nullopt;
    }
    std::getline(in, line);
  }
  // A line ended by "\r\n" would otherwise leave a control character in the target name and be
  // refused.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t equals = line.find('=');
  std::string a = equals == std::string::npos ? "" : line.substr(0, equals);
  std::string b = equals == std::string::npos ? "" : line.substr(equals + 1);
  // Names that leave the lobby's data folder, or reach a file a program
  // keeps for itself, are refused like damaged ones; the new copy may be
  // one the updater wrote for the step.
  if (equals == std::string::npos || equals < 1 || b.empty() || a.size() > kLongestNewName ||
      !isPackageFileName(a) || !isPackageFileName(b) ||
      (programFiles::whyReserved(a) && !programFiles::isUpdaterNewCopy(a)) || programFiles::whyReserved(b)) {
    message = installerError(name + " contains invalid information. Please restart your system and run the updater again.");
    return std::nullopt;
  }
  // Only plain files are installed: a link could lead the renames out of
  // the data folder, and a folder is not what a package replaces.
  for (std::string const& side : {a, b})
    if (pendingName(dataFolder, side).refused()) {
      message = installerError(side +
                               " is, or lies behind, a link or a folder, which the installer does not replace. Please "
                               "restart your system and run the updater again.");
      return std::nullopt;
    }
  // A new file that does not exist still passes, because installPendingFiles has to recognise a
  // step that was already carried out.
  return pendingUpdate{a, b};
}

// lobbyFolder_ must be declared before held_, whose initialiser locks its descriptor. Even with
// `wait`, a missing folder or an interrupted flock leaves held() false, so it has to be checked.
packageInstallLock::packageInstallLock(fs::path const& dataFolder, bool wait)
    : lobbyFolder_(dataFolder, programFiles::kLobbyFolder, false),
      held_(lobbyFolder_.open() && ::flock(lobbyFolder_.fd(), wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {}

bool installPendingFiles(fs::path const& dataFolder, std::string const& name, std::string& message) {
  std::optional<pendingUpdate> step = checkPendingUpdate(dataFolder, name, message);
  if (!step) return false;
  std::string const &a = step->from, &b = step->to;
  std::error_code ignored;
  pendingName from(dataFolder, a), to(dataFolder, b);
  if (from.kind() == folderBelow::entry::none) {
    // A run stopped after its last rename: the target is already in place.
    if (to.kind() == folderBelow::entry::file) {
      fs::remove(dataFolder / programFiles::kLobbyFolder / name, ignored);
      return true;
    }
    message = installerError(a + " could not be found. Please restart your system and run the updater again.");
    return false;
  }
  // A run stopped between the backup and the rename finds no target here next time and goes
  // straight to the rename below.
  if (to.kind() == folderBelow::entry::file) {
    if (!backUp(to)) {
      message = installerError(b + " could not be backed up. Please free some space on your hard drive and run the updater again.");
      return false;
    }
    if (!renameNoReplace(from, from.leaf, to, to.leaf)) {
      message = installerError(a + " could not be renamed to " + b + ". Please delete the file " + (dataFolder / b).string() +
                               " and restart the game.");
      return false;
    }
  } else if (!renameNoReplace(from, from.leaf, to, to.leaf)) {
    message = installerError(a + " could not be renamed to " + b + ". Please make sure the file " + (dataFolder / a).string() +
                             " is not write protected and restart the game.");
    return false;
  }
  // The record goes last, so an interrupted step can be repeated. If this removal fails, the next
  // run finds the new file gone and the target in place, and only removes the record.
  fs::remove(dataFolder / programFiles::kLobbyFolder / name, ignored);
  return true;
}

void finishWaitingRenames(fs::path const& folder) {
  static constexpr std::pair<char const*, char const*> kRenames[] = {
      {"newUpd", "Updater"}, {"Decks/Kestovar_Deck.Deck", "Decks/Kestovar Deck.Deck"}};
  for (auto [waiting, target] : kRenames) {
    pendingName from(folder, waiting), to(folder, target);
    // Nothing waiting is the ordinary case and is skipped silently, as is a target that is a link
    // or a folder.
    if (from.kind() != folderBelow::entry::file || to.refused()) continue;
    // The rename refuses an existing target, so the old file has to go first; unlike in
    // installPendingFiles, no backup is kept.
    if (to.kind() == folderBelow::entry::file) ::unlinkat(to.folder.fd(), to.leaf.c_str(), 0);
    renameNoReplace(from, from.leaf, to, to.leaf);
  }
}

}  // namespace lobbyClientNS
