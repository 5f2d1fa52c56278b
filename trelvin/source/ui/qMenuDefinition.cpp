// Reading menu definitions: the kind and version, an optional font and
// theme in the header, the menu's own record, then its items.

#include "qMenuDefinition.h"

#include "definitionReading.h"
#include "qCtl.h"
#include "qFont.h"
#include "qFont2.h"
#include "qSuitCase.h"
#include "qTheme.h"

namespace qSh {

using namespace definitionReading;

namespace {

// Two kinds are accepted and handled alike from here on: read() tests the kind once and does not
// look at it again.
constexpr uint16_t kMenuKind = 9, kMenuKind2 = 18;
constexpr uint16_t kFirstVersion = 1, kLastVersion = 11;
constexpr uint16_t kNoStandardFont = 0xFFFF;
// These are compared with the record's theme index after it is turned into a signed 16-bit number,
// so a stored 0xFFFD matches -3.
constexpr int16_t kDefaultArchiveTheme = -3;
constexpr int16_t kImageTheme = -2, kStandardTheme = -1;

// The header's font record.
qFont* readHeaderFont(recordReader& in, uint16_t version, int index) {
  // From version 11 on a source byte comes first: 1 means a standard face with its measures, 0 the
  // same file reference that older versions store without such a byte. Other values give no font
  // and read nothing more, which read() refuses only if the menu's record asks for the header
  // font.
  if (version >= 11) {
    uint8_t source = in.byte();
    if (source == 1) {
      uint16_t face = in.word();
      // The size is signed: a stored 0xFFF4 becomes -12.
      auto size = static_cast<short>(in.word());
      uint16_t width = in.word(), height = in.word();
      if (!in.ok()) refuse("Invalid SuitCase menu data!", index);
      qFont* font = qFont2::create(static_cast<qFont2::stdTTFont>(face), size, width, height);
      if (!font) refuse("menu font load failed", 0);
      return font;
    }
    if (source != 0) return nullptr;
  }
  std::string file = in.string();
  uint16_t item = in.word();
  // Read only to move past it, as the theme flag follows directly after this word.
  in.word();  // not used
  if (!in.ok()) refuse("Invalid SuitCase menu data!", index);
  return externalItem<qFont>(
      file, [item](qSuitCase& a) { return a.loadFont(item, false); }, "Bad menu external Font reference",
      "menu Font load failed", index);
}

// The header's theme record: a plug-in's theme (or none when it gives
// none), or the composite theme of a theme archive (found as a dialog
// definition's are).
qTheme* readHeaderTheme(recordReader& in, qSuitCase const& archive, int index) {
  // The fields have to be read in stored order, including the unused one, or the menu's own record
  // would be read from the wrong position.
  in.word();  // not used
  bool plugIn = in.byte() != 0;
  std::string name = in.string();
  std::string argument = in.string();
  if (!in.ok()) refuse("Invalid SuitCase menu data!", index);
  if (plugIn) return qTheme::create(name.c_str(), argument.c_str());
  return qTheme::create(new qSuitCase(themeArchivePath(name, archive).c_str()));
}

}  // namespace

// The menu owns one reference to each. Either may be null, for a menu without a font or theme of
// its own.
qMenuDefinition::~qMenuDefinition() {
  if (font) font->release();
  if (theme) theme->release();
}

std::unique_ptr<qMenuDefinition> qMenuDefinition::read(qSuitCase& archive, int index) {
  std::unique_ptr<qIMemFile> blob;
  // The range is tested before the type, so getType() is not asked about an index outside the
  // archive.
  if (index >= 0 && index < archive.getCount() && archive.getType(index) == qSuitCase::menu) {
    try {
      blob.reset(archive.loadBlob(index, false));
    } catch (qError const&) {
      blob.reset();  // a damaged item is a missing one
    }
  }
  // Covers a bad index, an item of another type and one that failed to load. The code below uses
  // the blob unchecked, so it relies on refuse() not returning.
  if (!blob) refuse("Invalid SuitCase menu entry!", index);
  blob->seek(4, qFile::seekStart);
  recordReader in(*blob);
  uint16_t kind = in.word();
  uint16_t version = in.word();
  if (!in.ok() || (kind != kMenuKind && kind != kMenuKind2) || version < kFirstVersion || version > kLastVersion)
    refuse("Invalid SuitCase menu data!", index);

  // A font flag above 1 is refused, while a theme flag other than 1 simply means that no theme
  // record follows.
  uint16_t fontFlag = in.word();
  if (!in.ok() || fontFlag > 1) refuse("Invalid SuitCase menu data!", index);
  // Held until the font kind is known: only kind 2 takes this font over, and kind 1 refuses the
  // menu if there is one.
  heldRef<qFont> headerFont(fontFlag == 1 ? readHeaderFont(in, version, index) : nullptr);
  uint16_t themeFlag = in.word();
  heldRef<qTheme> headerTheme(themeFlag == 1 ? readHeaderTheme(in, archive, index) : nullptr);

  qCtl::__sc_ctl_common rec;
  // The version is set before the record is loaded, so that the loader has it at hand.
  rec.version = version;
  // Reads on from the blob where the header reader stopped. The test of in.ok() also covers the
  // theme flag, which was not checked when it was read.
  if (!in.ok() || !qCtl::internalLoadCtlData(*blob, rec)) refuse("Invalid SuitCase menu data!", index);
  std::unique_ptr<qMenuDefinition> menu(new qMenuDefinition);
  menu->id = rec.id;
  menu->colour = qColorSpec(rec.color);

  switch (rec.fontKind) {
    // A standard font is set only from version 6 on and only if the number is not 0xFFFF.
    // Otherwise the menu gets no font here.
    case 0:
      if (version >= 6 && rec.stdFont != kNoStandardFont)
        menu->font = qFont::create(static_cast<qFont::stdFont>(rec.stdFont));
      break;
    case 1:
      if (headerFont.get()) refuse("Menu def internal AND external font!", index);
      try {
        menu->font = archive.loadFont(rec.fontIndex, true);
      } catch (qError const&) {
        menu->font = nullptr;  // not a font: the standard one
      }
      break;
    case 2:
      if (!headerFont.get()) refuse("Menu def missing external font!", index);
      menu->font = headerFont.take();
      break;
    default:
      refuse("Bad dialog data", 0);
  }

  // The index is read as signed: 65535 becomes -1 and 65534 becomes -2, and both select the
  // standard theme below.
  auto selector = static_cast<int16_t>(rec.themeIndex);
  if (selector == kDefaultArchiveTheme) {
    // The cast gives the null pointer a type, so that the create() taking an archive is chosen.
    menu->theme = qTheme::create(static_cast<qSuitCase*>(nullptr));
  } else if (selector == kImageTheme || selector == kStandardTheme) {
    menu->theme = qCtl::stdTheme;
    // The standard theme is shared, so a reference is added here to balance the release in the
    // destructor.
    menu->theme->use();
  } else {
    // Any other index, 0 for instance, means the header's theme. It is null when the header had
    // none, and that is not an error.
    menu->theme = headerTheme.take();
  }

  // A new reader on the same blob: the items start right after the menu's record, with a marker
  // that has to be 0 and then their count.
  recordReader items(*blob);
  uint16_t marker = items.word();
  uint16_t count = items.word();
  if (!items.ok() || marker != 0) refuse("Invalid menu data in suitcase", index);
  for (uint16_t i = 0; i < count; ++i) {
    items.word();  // not used
    uint16_t id = items.word();
    std::string text = items.string();
    // Checked for each item, so a count larger than the data ends at the first incomplete item
    // instead of adding empty ones.
    if (!items.ok()) refuse("Invalid menu data in suitcase", index);
    // An item with empty text is a separator. Its stored id is dropped for 0, and qPopup
    // recognises it by the empty text.
    menu->items.push_back({text.empty() ? 0ul : id, text});
  }
  return menu;
}

}  // namespace qSh
