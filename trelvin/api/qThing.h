#pragma once
// Root of the framework's objects: a recognisable tag, a class identity,
// an owner key, a place in one global list of all live objects and typed
// extension blocks that let a class add per-object data.

#include <cstddef>
#include <cstdint>

namespace qSh {

enum internalType : uint16_t {
  itNone = 0,
  itAlphaMap = 1, itApp = 2, itBitmap = 3, itCursor = 4, itEvHandler = 5,
  itFileSystem = 6, itFont = 7, itFSEntry = 8, itDir = 9, itFile = 10,
  itInputFile = 11, itOutputFile = 12, itIMemFile = 13, itOMemFile = 14,
  itIniFile = 15, itLayer = 16, itAlphaLayer = 17, itDisplay = 18,
  itCompLayer = 19, itAnimStream = 20, itCtl = 21, it2StateButton = 22,
  itPushButton = 23, itRadioButton = 24, itComboCtl = 25, itDialog = 26,
  itEnhEditCtl = 27, itNumEdit = 28, itGroupCtl = 29, itListCtl = 30,
  itPopup = 31, itMiniScroll = 32, itScrollBar = 33, itSliderCtl = 34,
  itStaticCtl = 35, itTabItem = 36, itTabset = 37, itUserCtl = 38,
  itHungryLayer = 39, itMaskLayer = 40, itSprite = 41, itPurgeSprite = 42,
  itPlaceHolderSprite = 43, itLnStyle = 44, itModule = 45, itPal8 = 46,
  itRandom = 47, itSequence = 48, itSeqStep = 49, itSoundMgr = 50,
  itSoundObj = 51, itSoundEffect = 52, itSoundStream = 53, itSuitCase = 54,
  itSuitCasePacker = 55, itTheme = 56, itStdTheme = 57, itCompTheme = 58,
  itStdImgTheme = 59, itTimer = 60, itList = 61, itAnimStream2 = 62,
  itDialog2 = 63, itFont2 = 64,
};

class qThing {
 public:
  qThing(qThing const&) = delete;
  qThing& operator=(qThing const&) = delete;
  virtual ~qThing();

  virtual void* getMethod(unsigned long selector);
  // Bulk deletion goes through here so that a class can postpone its own
  // deletion (a timer that is firing is only marked).
  virtual void internalSaferDelete();

  internalType getInternalType() const { return type_; }
  uint16_t getAppObjType() const { return appObjType_; }
  void setKey(void* key) { key_ = key; }
  void* getKey() const { return key_; }

  static uint16_t allocType();
  static bool isStdThing(void const* p);
  static qThing* findFirst(void* key);
  static qThing* findNext(qThing const* after, void* key);
  static void deleteAll(void* key);
  static qThing* createThing(internalType type, ...);

  static qThing* allThings;
  static qThing* lastThing;
  static uint16_t nextType;

 protected:
  qThing();
  void setInternalType(internalType type) { type_ = type; }
  void setAppObjType(uint16_t type) { appObjType_ = type; }
  void* allocExtension(uint16_t tag, std::size_t size);
  void* getExtension(uint16_t tag) const;

 private:
  struct Extension;

  char tag_[4];
  internalType type_ = itNone;
  uint16_t appObjType_ = 0;
  void* key_ = nullptr;
  qThing* next_ = nullptr;
  qThing* previous_ = nullptr;  // so that an object leaves the list at once
  Extension* extensions_ = nullptr;
};

}  // namespace qSh
