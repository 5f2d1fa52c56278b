/*
 * Turns a numeric archive id into an open suitcase and keeps it in a cache that owns it. A request
 * that misses the cache gets a file stem from the table, a registered name or the current
 * machine's code, then tries variant letters in the machine's folder and after that in the data
 * folder. Resource rows skip the file search and read from the game module. The pointers handed
 * out are borrowed: they last until the id is released, replaced by another letter or cleared with
 * the cache. A second group of functions tests which art letters exist on disk, so that a letter
 * can be chosen before anything is loaded through the cache.
 */
#include "suitcaseLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "clientFiles.h"
#include "clientFormat.h"
#include "clientState.h"
#include "gameInfo.h"
#include "navigation.h"
#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qModule.h"
#include "screenClient.h"
#include "slotClient.h"

namespace reelfaceNS {

namespace {

// The kind decides where the stem comes from and which letters are tried. Registered and
// MachineCode only find a stem; loadSuitcase then treats them as Variant.
enum class Kind : uint8_t { None, Variant, Variant8, Shared, Resource, Registered, MachineCode };

// A Variant, Variant8 or Shared row needs a non-null stem, because loadSuitcase copies it into a
// std::string. The resource number is read for Resource rows only.
struct ArchiveRow {
  Kind kind;
  char const* stem;  // the file stem; for a resource, unused
  short resource = 0;
};

// The archive ids the client knows, 0 to 78. Ids above it, and the
// registered rows, take a name that a script registered.
constexpr ArchiveRow kArchives[] = {
    {Kind::None, nullptr},           {Kind::MachineCode, nullptr},   {Kind::Resource, nullptr, 104},
    {Kind::Variant, "common"},       {Kind::Variant, "lever"},       {Kind::Variant, "leftrite"},
    {Kind::Variant, "prog"},         {Kind::Variant, "pack7"},       {Kind::Shared, "pack8"},
    {Kind::Shared, "stdsnd"},        {Kind::Shared, "menubar"},      {Kind::Shared, "help"},
    {Kind::Shared, "pack12"},        {Kind::Variant, "ticker"},      {Kind::Shared, "pack14"},
    {Kind::Shared, "pack15"},        {Kind::Shared, "pack16"},       {Kind::Shared, "pack17"},
    {Kind::Variant, "pack18"},       {Kind::Variant, "pack19"},      {Kind::Variant, "pack20"},
    {Kind::Variant, "pack21"},       {Kind::Variant, "pack22"},      {Kind::Variant, "pack23"},
    {Kind::Variant, "pack24"},       {Kind::Variant, "pack25"},      {Kind::Variant, "pack26"},
    {Kind::Registered, nullptr},     {Kind::Resource, nullptr, 103}, {Kind::Variant, "pack29"},
    {Kind::Shared, "pack30"},        {Kind::Variant, "pack31"},      {Kind::Variant, "pack32"},
    {Kind::Variant, "pack33"},       {Kind::Variant, "pack34"},      {Kind::Variant, "pack35"},
    {Kind::Variant, "pack36"},       {Kind::Variant, "pack37"},      {Kind::Variant, "pack38"},
    {Kind::Variant, "pack39"},       {Kind::Variant, "pack40"},      {Kind::Variant, "pack41"},
    {Kind::Variant, "pack38"},       {Kind::Shared, "sound3"},       {Kind::Resource, nullptr, 102},
    {Kind::Resource, nullptr, 101},  {Kind::Shared, "slchat"},       {Kind::Variant, "pack47"},
    {Kind::Registered, nullptr},     {Kind::Shared, "reels4/reels4"}, {Kind::Variant, "cmn6"},
    {Kind::Variant, "cmn7"},         {Kind::Variant, "Reelface"},    {Kind::Variant, "creditdlg"},
    {Kind::Variant, "NewSlotsUI"},   {Kind::Variant, "magnifydlg"},  {Kind::Variant, "msgdlg"},
    {Kind::Variant, "payoutwarndlg"}, {Kind::Variant, "prefdlg"},    {Kind::Variant, "slotsmenu"},
    {Kind::Variant, "pack60"},       {Kind::Variant, "pack61"},      {Kind::Registered, nullptr},
    {Kind::Variant, "pack63"},       {Kind::Registered, nullptr},    {Kind::Variant8, "pack65"},
    {Kind::Variant8, "pack66"},      {Kind::Variant, "navstrip"},    {Kind::Variant, "controlbar"},
    {Kind::Registered, nullptr},     {Kind::Registered, nullptr},    {Kind::Registered, nullptr},
    {Kind::Variant, "Lobby"},        {Kind::Variant8, "vantrel08_common"},
    {Kind::Variant8, "vantrel08_background"},
    {Kind::Variant, "navpanel"},     {Kind::Registered, nullptr},    {Kind::Variant, "options"},
    {Kind::Variant, "navmap"},
};
// The position in the table is the id, so a row inserted in the middle would shift the ids after
// it. Ids 38 and 42 share the stem pack38 but are cached separately, since the cache is keyed by
// id.
static_assert(std::size(kArchives) == 79);

// The archive that stands in the data folder itself rather than a machine folder.
constexpr uint16_t kWorkingFolderArchive = 49;

// Names are kept apart from archives so that a registered id can be loaded again after its archive
// has been dropped.
struct Cache {
  std::map<uint16_t, std::unique_ptr<CSlotSuitcase>> archives;
  std::map<uint16_t, std::string> names;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

// Being noreturn, it lets callers go on after a failed check as if the value were good, for
// example using the stream or the found name directly.
[[noreturn]] void refuse(std::string const& text) {
  throw qSh::qAppError(text.c_str(), 0, "scldr", 0, false);
}

// Integer division keeps the thousands: 5999 gives 5 and matches, 6000 gives 6 and does not. A
// null row, meaning no current machine, is false.
bool isMachine5000(CatalogRow const* row) { return row && row->machineId / 1000 == 5; }

// The letters to try, in order, for a kind.
std::string lettersFor(Kind kind, char letter, bool preferA) {
  // Shared is tested first, so shared archives try 'a' first even on a 5000 machine. For letter
  // '6' the results are "a6" for Shared, "8a" for Variant8 or a 5000 machine, and otherwise "6a",
  // or "a6" with preferA.
  if (kind == Kind::Shared) return std::string{'a', letter};
  if (kind == Kind::Variant8 || isMachine5000(currentMachineRow())) return "8a";
  return preferA ? std::string{'a', letter} : std::string{letter, 'a'};
}

// The first archive that opens at <root>/<folder>/<stem><letter>.sui (the
// name in any case), over the letters and the data roots, or the discs
// when the data roots lack a letter's file; the last path tried goes to
// lastPath.
std::unique_ptr<CSlotSuitcase> openFirst(std::string const& folder, std::string const& stem,
                                         std::string const& letters, std::string& lastPath) {
  // The letter is the outer loop, so a later letter is tried only after every file found for the
  // earlier one has failed to open. Until a file is found, lastPath names the place in the last
  // data root, which gives the error message a path; this needs at least one data root.
  for (char letter : letters) {
    std::string name = stem + letter + ".sui";
    lastPath = dataRoots().back() + "/" + (folder.empty() ? name : folder + "/" + name);
    for (std::string const& found : openWithCdFallback(folder, name)) {
      lastPath = found;
      try {
        return std::make_unique<CSlotSuitcase>(lastPath.c_str(), letter);
      } catch (qSh::qError const&) {
        // A damaged file: the next letter or folder may serve.
      }
    }
  }
  return nullptr;
}

// No current game, no module and no such resource all end in the same refusal.
std::unique_ptr<CSlotSuitcase> loadResourceArchive(short resource) {
  gameInfo const* info = currentGameInfo();
  qSh::qModule* module = info ? info->gameModule : nullptr;
  qSh::qIMemFile* stream = module ? module->loadResource(qSh::qModule::resSuitcase, resource) : nullptr;
  if (!stream) refuse(safeFormat("Failed to load DLL resource: %d", {int32_t(resource)}));
  return std::make_unique<CSlotSuitcase>(stream);
}

}  // namespace

CSlotSuitcase::CSlotSuitcase(char const* path, char letter) : qSh::qSuitCase(path), letter_(letter), path_(path) {}

// The letter 'a' makes a resource archive satisfy a request for any letter and survive
// dropOtherVariants. Its path stays empty.
CSlotSuitcase::CSlotSuitcase(qSh::qDataInput* resource) : qSh::qSuitCase(resource), letter_('a') {}

CSlotSuitcase* loadSuitcase(char const* name, uint16_t id, char letter, bool preferA) {
  if (letter == 0) letter = currentArtLetter();
  Cache& c = cache();
  auto cached = c.archives.find(id);
  // A hit returns before name is looked at. An archive of another variant is destroyed here,
  // before the new one is found, so earlier pointers to it are dead even if the load then fails.
  if (cached != c.archives.end()) {
    if (cached->second->letter() == 'a' || cached->second->letter() == letter) return cached->second.get();
    c.archives.erase(cached);
  }
  Kind kind;
  std::string stem;
  if (name && *name) {
    // The name is recorded before the load, so it stays registered even when the load is refused.
    // It also overrides the table: the id is handled as Variant whatever its row says.
    c.names[id] = name;
    kind = Kind::Variant;
    stem = name;
  } else {
    // Ids from 79 up have no row and are treated as Registered, which keeps the table index in
    // range.
    ArchiveRow row = id < std::size(kArchives) ? kArchives[id] : ArchiveRow{Kind::Registered, nullptr};
    kind = row.kind;
    if (kind == Kind::None) refuse("An attempt was made to load IDSC_NULL");
    if (kind == Kind::Resource) {
      // The archive is complete before the map is touched, so a refusal leaves no null entry for
      // the lookups that dereference each one.
      auto archive = loadResourceArchive(row.resource);
      return (c.archives[id] = std::move(archive)).get();
    }
    if (kind == Kind::Registered) {
      auto registered = c.names.find(id);
      if (registered == c.names.end()) refuse(safeFormat("Unknown suitcase id: %d", {uint32_t(id)}));
      stem = registered->second;
      kind = Kind::Variant;
    } else if (kind == Kind::MachineCode) {
      CatalogRow const* row = currentMachineRow();
      stem = row ? row->code : std::string();
      kind = Kind::Variant;
    } else {
      stem = row.stem;
    }
  }
  // Names from scripts and the server become paths only when plain (the
  // one row with a folder in its stem is the client's own).
  std::string lastPath = stem;
  if (id != kWorkingFolderArchive && !isPlainName(stem)) refuse("Unable to load suitcase: " + stem);
  std::string const letters = lettersFor(kind, letter, preferA);
  std::string const& machineDir = clientModule().machineDir;
  std::unique_ptr<CSlotSuitcase> archive;
  // All letters are tried in the machine's folder before the data folder. For "ticker" with
  // letters "6a" the order is ticker6.sui and tickera.sui in the machine's folder, then the same
  // two in the data folder, so a machine's own 'a' file wins over a general '6' file.
  if (id != kWorkingFolderArchive && !machineDir.empty()) archive = openFirst(machineDir, stem, letters, lastPath);
  if (!archive) archive = openFirst("", stem, letters, lastPath);
  // The second search has overwritten lastPath by now, so the message names a data folder path.
  if (!archive) refuse("Unable to load suitcase: " + lastPath);
  return (c.archives[id] = std::move(archive)).get();
}

// A null result does not mean the cache is unchanged: a cached archive of another variant may
// already have been dropped.
CSlotSuitcase* tryLoadSuitcase(uint16_t id, char letter) {
  try {
    return loadSuitcase(nullptr, id, letter);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

bool machineArtExists(char const* code, char letter, bool verify) {
  if (code) return machineArtIn(clientModule().machineDir, code, letter, verify);
  // Any cached id with this letter counts, and verify plays no part because the archive is already
  // open.
  if (findCachedSuitcase(letter)) return true;
  CatalogRow const* row = currentMachineRow();
  return row && machineArtIn(clientModule().machineDir, row->code, letter, verify);
}

bool machineArtIn(std::string const& group, std::string code, char letter, bool verify) {
  FolderListings folders;
  for (std::string const& root : dataRoots())
    if (machineArtInRoot(root, group, code, letter, verify, folders)) return true;
  return false;
}

// Returns the first matching file, or an empty string for no art. Code "abc" with letter '8' looks
// for abc8.sui in the group's folder; letters other than the four listed find nothing.
static std::string machineArtFileInRoot(std::string const& root, std::string const& group, std::string code, char letter,
                                        bool verify, FolderListings& folders) {
  if (letter != '1' && letter != '6' && letter != '8' && letter != 'a') return {};
  if (!isPlainName(group) || code.empty()) return {};
  for (std::string const& file : folders.filesNamedInAnyCase(root + "/" + group, code + letter + ".sui", true)) {
    if (!verify) return file;
    try {
      // Built only to see whether the constructor throws; it is closed again on return.
      qSh::qSuitCase check(file.c_str());
      return file;
    } catch (qSh::qError const&) {
      // Not an archive: not art.
    }
  }
  return {};
}

bool machineArtInRoot(std::string const& root, std::string const& group, std::string code, char letter,
                      bool verify, FolderListings& folders) {
  return !machineArtFileInRoot(root, group, std::move(code), letter, verify, folders).empty();
}

std::vector<std::string> machineArtFiles(std::string const& group, std::string const& code, char letter) {
  std::vector<std::string> files;
  FolderListings folders;
  for (std::string const& root : dataRoots()) {
    std::string file = machineArtFileInRoot(root, group, code, letter, true, folders);
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

std::string_view variantOrder(int sizeCode, int reservedWidth) {
  // A code that names no display counts as 800 x 600.
  qSh::qSize<short> room = nominalDisplaySize(sizeCode).value_or(qSh::qSize<short>(800, 600));
  // Only the width gives way to the drawer. On a 1024 x 768 display, 200 reserved leaves 824, so
  // the 800 art fits and the order is "861"; 300 reserved leaves 724 and gives "681".
  auto fits = [&](int width, int height) { return width <= room.width() - reservedWidth && height <= room.height(); };
  // The largest art that fits first, then the others from the smallest up.
  if (fits(1024, 768)) return "186";
  if (fits(800, 600)) return "861";
  return "681";
}

std::string_view automaticArtOrder(int sizeCode) {
  // Machines 5000 to 5999 load the 800 x 600 art whatever the letter, so
  // their screen is laid out for it.
  CatalogRow const* row = currentMachineRow();
  // A single letter means no fallback, so variantForSize then yields '8' or 0.
  if (isMachine5000(row)) return "8";
  // The drawer's room counts once there is a machine to stand beside it;
  // before the session's first machine the drawer's art is not opened.
  return variantOrder(sizeCode, row ? pinnedDrawerWidth() : 0);
}

char variantForSize(int sizeCode) {
  for (char letter : automaticArtOrder(sizeCode))
    if (machineArtExists(nullptr, letter, true)) return letter;
  return 0;
}

qSh::qBitmap* loadSuitcasePicture(qSh::qSuitCase& archive, int index, bool cache) {
  if (index < 0 || index >= archive.getCount() || archive.getType(index) != qSh::qSuitCase::bitmap) return nullptr;
  return archive.loadBitmap(index, cache);
}

qSh::qSoundEffect* loadSuitcaseSound(qSh::qSuitCase& archive, int index, bool cache) {
  if (index < 0 || index >= archive.getCount()) return nullptr;
  // The index is checked first, so getType is asked only about items that exist.
  auto type = archive.getType(index);
  if (type != qSh::qSuitCase::sound && type != qSh::qSuitCase::speexSound && type != qSh::qSuitCase::vorbisSound)
    return nullptr;
  return archive.loadSound(index, cache);
}

CSlotSuitcase* findCachedSuitcase(char letter) {
  // The map runs in id order, so the lowest matching id wins. An 'a' archive matches only a
  // request for 'a'.
  for (auto& [id, archive] : cache().archives)
    if (archive->letter() == letter) return archive.get();
  return nullptr;
}

bool dropOtherVariants(char letter) {
  bool dropped = false;
  auto& archives = cache().archives;
  for (auto at = archives.begin(); at != archives.end();) {
    if (at->second->letter() != 'a' && at->second->letter() != letter) {
      // erase returns the next position, which keeps the loop valid. Pointers to the erased
      // archive die, but its registered name stays for a reload.
      at = archives.erase(at);
      dropped = true;
    } else {
      ++at;
    }
  }
  return dropped;
}

void releaseSuitcase(uint16_t id) { cache().archives.erase(id); }

void flushSuitcases() {
  // The archives themselves stay cached, so pointers from loadSuitcase remain valid.
  for (auto& [id, archive] : cache().archives) archive->flushAll();
}

void freeSuitcaseCache() {
  cache().archives.clear();
  cache().names.clear();
}

// Archives already loaded under these names are still served by id, because loadSuitcase looks in
// the cache first.
void clearRegisteredSuitcaseNames() { cache().names.clear(); }

}  // namespace reelfaceNS
