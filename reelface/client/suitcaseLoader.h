#pragma once
// The client's resource archives by id: a fixed table maps an id to a file
// stem (or to an archive compiled into the game module, or to a name a
// script registered); the art variant letter and a fallback order pick the
// file; the current machine's folder is searched before the data folder;
// every loaded archive is cached by id.

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "clientFiles.h"
#include "qSuitCase.h"

namespace qSh {
class qBitmap;
class qDataInput;
class qSoundEffect;
}  // namespace qSh

namespace reelfaceNS {

// An archive with the variant letter of the file it came from ('1', '6',
// '8', or 'a' for one that serves every variant) and its path.
class CSlotSuitcase : public qSh::qSuitCase {
 public:
  CSlotSuitcase(char const* path, char letter);
  CSlotSuitcase(qSh::qDataInput* resource);
  char letter() const { return letter_; }
  std::string const& path() const { return path_; }

 private:
  char letter_;
  std::string path_;
};

// The archive of the id, loaded or cached; raises qSh::qAppError (source
// "scldr") when it cannot be loaded. A given name registers the id under
// it. letter 0 means the current art variant letter; preferA asks for the
// letter 'a' before the variant letter.
CSlotSuitcase* loadSuitcase(char const* name, uint16_t id, char letter = 0, bool preferA = false);
// The archive, or null when it does not load (the error is dropped).
CSlotSuitcase* tryLoadSuitcase(uint16_t id, char letter = 0);

// Whether a machine's art exists in the variant letter: a file whose name
// contains the code, the letter and ".sui" in the machine's folder of a
// data root. With verify the file must also open as an archive. A null
// code means the current machine, and then also an archive of the letter
// in the cache counts.
bool machineArtExists(char const* code, char letter, bool verify);
// The same test in a given machine folder.
bool machineArtIn(std::string const& group, std::string code, char letter, bool verify);
// The same test in one data root only, its folders searched through `folders`.
bool machineArtInRoot(std::string const& root, std::string const& group, std::string code, char letter,
                      bool verify, FolderListings& folders);
// The files of a machine's art archive in the variant letter that open,
// one per data root that has one, in the roots' order.
std::vector<std::string> machineArtFiles(std::string const& group, std::string const& code, char letter);
// The art variant letters in order of preference for a display size code
// when a strip of the display's right edge is kept for the pinned drawer.
std::string_view variantOrder(int sizeCode, int reservedWidth);
// The letters the automatic art is chosen from for the current machine, in
// order: the display's order beside the pinned drawer.
std::string_view automaticArtOrder(int sizeCode);
// The first of them whose art the current machine has; 0 when none.
char variantForSize(int sizeCode);

// Items of an archive of the right type, with one reference for the caller; null otherwise.
qSh::qBitmap* loadSuitcasePicture(qSh::qSuitCase& archive, int index, bool cache);
qSh::qSoundEffect* loadSuitcaseSound(qSh::qSuitCase& archive, int index, bool cache);

CSlotSuitcase* findCachedSuitcase(char letter);
bool dropOtherVariants(char letter);
void releaseSuitcase(uint16_t id);
void flushSuitcases();
void freeSuitcaseCache();
// Names registered by scripts are forgotten at every machine set-up.
void clearRegisteredSuitcaseNames();

}  // namespace reelfaceNS
