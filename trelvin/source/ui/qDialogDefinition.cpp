// Building a dialog and its controls from a dialog definition in a
// resource archive. Definitions are untrusted: every read is checked, every
// table index is checked against its table, and the nesting of control
// records is bounded.

#include <memory>
#include <string>
#include <vector>

#include "qBitmap.h"
#include "qButton.h"
#include "qApp.h"
#include "qComboCtl.h"
#include "qDialog.h"
#include "qEnhEditCtl.h"
#include "qEnhEditCtl2.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qFont2.h"
#include "qList.h"
#include "qNumEdit.h"
#include "qSlider.h"
#include "qStaticCtl.h"
#include "qTabset.h"
#include "qSuitCase.h"
#include "qTheme.h"
#include "definitionReading.h"

namespace qSh {

namespace {

constexpr uint16_t kFirstVersion = 1, kLastVersion = 11;
// Theme indices with the top bit set.
constexpr uint16_t kStandardTheme = 0xFFFF, kImageTheme = 0xFFFE, kDefaultArchiveTheme = 0xFFFD;
constexpr uint16_t kNoStandardFont = 0xFFFF;
// Font and picture kinds of a record.
constexpr uint16_t kFromStandard = 0, kFromOwnArchive = 1, kFromTable = 2;
// Deeper nesting than any dialog needs is refused, so that a hostile
// definition cannot exhaust the stack.
constexpr int kMaxNesting = 16;
constexpr qColorSpec kTextInk(0xFF000000u);  // text controls of a definition write in opaque black

// A table entry with a reference of its own; false for an index past the
// table, so that the definition is refused.
template <class T>
bool tableEntry(std::vector<T*> const& table, uint16_t index, definitionReading::heldRef<T>& out) {
  if (index >= table.size()) return false;
  T* entry = table[index];
  if (entry) entry->use();
  out = entry;
  return true;
}

// A font or picture of a record: from the definition's own archive, from a
// table, or (for fonts) a standard font. False for a table index past the
// table.
// An item of the definition's own archive, or null when it does not load.
template <class T, class Load>
T* ownItem(Load load) {
  try {
    return load();
  } catch (qError const&) {
    return nullptr;
  }
}

bool recordFont(qCtl::__scase_load& load, uint16_t kind, uint16_t index, uint16_t standard,
                definitionReading::heldRef<qFont>& out) {
  switch (kind) {
    case kFromStandard:
      if (load.version >= 6 && standard != kNoStandardFont)
        out = qFont::create(static_cast<qFont::stdFont>(standard));
      return true;
    case kFromOwnArchive:
      out = ownItem<qFont>([&] { return load.archive->loadFont(index, true); });
      return true;
    case kFromTable:
      return tableEntry(load.fonts, index, out);
    default:
      return true;
  }
}

bool recordPicture(qCtl::__scase_load& load, uint16_t kind, uint16_t index, definitionReading::heldRef<qBitmap>& out) {
  switch (kind) {
    case kFromOwnArchive:
      out = ownItem<qBitmap>([&] { return load.archive->loadBitmap(index, true); });
      return true;
    case kFromTable:
      return tableEntry(load.pictures, index, out);
    default:
      return true;
  }
}

void readFontTable(definitionReading::recordReader& in, qCtl::__scase_load& load) {
  uint16_t count = in.word();
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    uint8_t kind = load.version >= 11 ? in.byte() : 0;
    if (kind == 1) {
      uint16_t face = in.word();
      auto size = static_cast<short>(in.word());
      uint16_t width = in.word(), height = in.word();
      if (!in.ok()) break;
      qFont* font = qFont2::create(static_cast<qFont2::stdTTFont>(face), size, width, height);
      if (!font) definitionReading::refuse("Font load failed", long(load.fonts.size()));
      load.fonts.push_back(font);
      continue;
    }
    if (kind != 0) continue;  // an unknown kind ends its entry without a font
    std::string file = in.string();
    uint16_t item = in.word();
    in.word();  // reserved
    if (!in.ok()) break;
    load.fonts.push_back(definitionReading::externalItem<qFont>(
        file, [item](qSuitCase& a) { return a.loadFont(item, false); }, "Bad external Font reference",
        "Font load failed", long(load.fonts.size())));
  }
}

void readPictureTable(definitionReading::recordReader& in, qCtl::__scase_load& load) {
  uint16_t count = in.word();
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    std::string file = in.string();
    uint16_t item = in.word();
    in.word();  // reserved
    if (!in.ok()) break;
    load.pictures.push_back(definitionReading::externalItem<qBitmap>(
        file, [item](qSuitCase& a) { return a.loadBitmap(item, false); }, "Bad external Image reference",
        "Bitmap load failed", long(load.pictures.size())));
  }
}

// Plug-in themes come from modules named by plain name; a plug-in that
// does not load leaves its entry empty. A theme archive makes a composite
// theme; an archive that is missing, cannot be opened or is no theme
// raises its error.
void readThemeTable(definitionReading::recordReader& in, qCtl::__scase_load& load) {
  uint16_t count = in.word();
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    in.word();  // reserved
    bool plugIn = in.byte() != 0;
    std::string name = in.string();
    std::string argument = in.string();
    if (!in.ok()) break;
    qTheme* theme = nullptr;
    if (plugIn) {
      theme = qTheme::create(name.c_str(), argument.c_str());
    } else {
      theme = qTheme::create(new qSuitCase(definitionReading::themeArchivePath(name, *load.archive).c_str()));
    }
    load.themes.push_back(theme);
  }
}

// The theme a theme index names, with a reference of its own: null for no
// theme. False for an index the definition may not use.
bool recordTheme(qCtl::__scase_load& load, uint16_t index, definitionReading::heldRef<qTheme>& out) {
  if (index < 0x8000) {
    if (!tableEntry(load.themes, index, out)) return false;
    return out.get() != nullptr;  // a plug-in that did not load
  }
  if (index == kDefaultArchiveTheme) {
    out = qTheme::create(static_cast<qSuitCase*>(nullptr));
    return true;
  }
  qTheme* builtIn = nullptr;
  if (index == kStandardTheme)
    builtIn = qCtl::stdTheme;
  else if (index == kImageTheme)
    builtIn = qCtl::stdImgTheme;
  if (builtIn) builtIn->use();
  out = builtIn;
  return true;
}

struct pictureRef {
  uint16_t kind = 0, index = 0;
};

// The kind-specific part before a control's shared record.
struct ctlPrefix {
  pictureRef pictures[3];
  int32_t values[5] = {};
  struct tab {
    uint16_t id;
    std::string text;
  };
  std::vector<tab> tabs;
};

bool readPrefix(definitionReading::recordReader& in, uint16_t kind, uint16_t version, ctlPrefix& prefix) {
  auto readPictures = [&](int count) {
    for (int i = 0; i < count; ++i) {
      prefix.pictures[i].kind = in.word();
      prefix.pictures[i].index = in.word();
      in.word();  // reserved
    }
  };
  switch (kind) {
    case qCtl::ctPushButton: case qCtl::ct2StateButton: case qCtl::ctRadioButton:
      readPictures(version >= 5 ? 3 : 2);
      break;
    case qCtl::ctNumEdit: case qCtl::ctScrollBar: case qCtl::ctSlider: case qCtl::ctMiniScroll:
      readPictures(3);
      for (int32_t& value : prefix.values) value = static_cast<int32_t>(in.u32());
      break;
    case qCtl::ctTabset: {
      uint16_t count = in.word();
      for (uint16_t i = 0; i < count && in.ok(); ++i) {
        uint16_t id = in.word();
        in.word();  // reserved
        prefix.tabs.push_back({id, in.string()});
      }
      break;
    }
    case qCtl::ctGroup: case qCtl::ctStatic: case qCtl::ctEdit: case qCtl::ctList: case qCtl::ctText:
    case qCtl::ctCombo: case qCtl::ctUser: case qCtl::ctEnhEdit: case qCtl::ctList2:
      break;
    default:
      return false;  // dialogs, popup menus and unknown kinds have no record
  }
  return in.ok();
}

// A scroll bar, slider or mini scroll from its record; the prefix's five
// values are the small step, the page step, the value, the maximum and the
// minimum. Attribute bit 0 lays it across.
qCtl* constructSlider(uint16_t kind, qCtl::__sc_ctl_common const& rec, qCompLayer* parent, ctlPrefix const& prefix,
                      qTheme* theme, qFont* font, qBitmap* picture,
                      definitionReading::heldRef<qBitmap> const (&extra)[3], bool colourAndFont, bool pictures,
                      bool& pictureConstruction) {
  qRect<short> rect(rec.x, rec.y, rec.width, rec.height);
  unsigned long id = rec.id;
  short priority = rec.priority;
  bool across = rec.attributes & 0x1;
  qColorSpec color(rec.color);
  auto [incr, page, value, maxValue, minValue] = prefix.values;
  switch (kind) {
    case qCtl::ctScrollBar:
      if (pictures && picture && extra[0].get() && extra[1].get() && extra[2].get()) {
        pictureConstruction = true;
        return new qScrollBar(id, parent, priority, rect, across, *picture, *extra[2].get(), *extra[0].get(),
                              *extra[1].get(), incr, page, value, maxValue, minValue);
      }
      if (colourAndFont || pictures)
        return new qScrollBar(id, parent, priority, rect, across, color, font, incr, page, value, maxValue, minValue);
      return new qScrollBar(id, parent, priority, rect, across, theme, incr, page, value, maxValue, minValue);
    case qCtl::ctSlider:
      if (pictures && picture && extra[2].get()) {
        pictureConstruction = true;
        return new qSliderCtl(id, parent, priority, rect, across, *picture, *extra[2].get(), incr, value, maxValue,
                              minValue);
      }
      if (colourAndFont || pictures)
        return new qSliderCtl(id, parent, priority, rect, across, color, font, incr, value, maxValue, minValue);
      return new qSliderCtl(id, parent, priority, rect, across, theme, incr, value, maxValue, minValue);
    default:
      if (pictures && extra[0].get() && extra[1].get()) {
        pictureConstruction = true;
        return new qMiniScroll(id, parent, priority, rect, across, *extra[0].get(), *extra[1].get(), incr, page, value,
                               maxValue, minValue);
      }
      if (colourAndFont || pictures)
        return new qMiniScroll(id, parent, priority, rect, across, color, font, incr, page, value, maxValue, minValue);
      return new qMiniScroll(id, parent, priority, rect, across, theme, incr, page, value, maxValue, minValue);
  }
}

// Edit fields, text displays and rich text controls of a definition are all
// built as the HTML edit control, which keeps the record's attributes in the
// text engine's own encoding. A rich text control named with pictures is
// drawn from the record's picture; the other text kinds named with pictures
// have none and take the picture theme's standard look (with no theme at all
// they would neither draw nor take a click); so do combo boxes and numeric
// fields.
qCtl* constructText(uint16_t kind, qCtl::__sc_ctl_common const& rec, qCompLayer* parent, qTheme* theme, qFont* font,
                    qBitmap* picture, bool colourAndFont, bool pictures, bool& pictureConstruction) {
  qRect<short> rect(rec.x, rec.y, rec.width, rec.height);
  char const* text = rec.text.c_str();
  bool fromPicture = pictures && kind == qCtl::ctEnhEdit;
  if (colourAndFont || (fromPicture && !picture))
    return new qEnhEditCtl2(rec.id, parent, rec.priority, rect, text, kTextInk, rec.attributes, qColorSpec(rec.color),
                            font);
  if (fromPicture) {
    pictureConstruction = true;
    auto* ctl = new qEnhEditCtl2(rec.id, parent, rec.priority, rect, text, kTextInk, rec.attributes, qCtl::stdImgTheme);
    ctl->setImage(picture);
    return ctl;
  }
  return new qEnhEditCtl2(rec.id, parent, rec.priority, rect, text, kTextInk, rec.attributes,
                          pictures ? qCtl::stdImgTheme : theme);
}

// The control a record describes, under the parent. Kinds whose controls
// the toolkit does not build yet stand as placeholders that a program may
// replace with plugIn.
qCtl* constructCtl(uint16_t kind, qCtl::__sc_ctl_common const& rec, qCompLayer* parent, qCtl::__scase_load& load,
                   ctlPrefix const& prefix, bool& pictureConstruction) {
  definitionReading::heldRef<qTheme> theme;
  if (!recordTheme(load, rec.themeIndex, theme)) return nullptr;
  definitionReading::heldRef<qFont> font;
  if (!recordFont(load, rec.fontKind, rec.fontIndex, rec.stdFont, font)) return nullptr;
  definitionReading::heldRef<qBitmap> picture;
  if (!recordPicture(load, rec.pictureKind, rec.pictureIndex, picture)) return nullptr;
  definitionReading::heldRef<qBitmap> extra[3];
  for (int i = 0; i < 3; ++i)
    if (!recordPicture(load, prefix.pictures[i].kind, prefix.pictures[i].index, extra[i])) return nullptr;

  qRect<short> rect(rec.x, rec.y, rec.width, rec.height);
  char const* text = rec.text.c_str();
  qColorSpec color(rec.color);
  unsigned long id = rec.id, attributes = rec.attributes;
  short priority = rec.priority;
  bool colourAndFont = rec.themeIndex == kStandardTheme;
  bool pictures = rec.themeIndex == kImageTheme;
  pictureConstruction = false;

  switch (kind) {
    case qCtl::ctPushButton: case qCtl::ct2StateButton: case qCtl::ctRadioButton: {
      qBitmap* disabledSelected = load.version >= 5 ? extra[2].get() : extra[1].get();
      bool complete = picture.get() && extra[0].get() && extra[1].get() && disabledSelected;
      if (pictures && complete) {
        pictureConstruction = true;
        qBitmap &n = *picture.get(), &s = *extra[0].get(), &d = *extra[1].get(), &ds = *disabledSelected;
        if (kind == qCtl::ctPushButton) return new qPushButton(id, parent, priority, rect, attributes, n, s, d, ds);
        if (kind == qCtl::ct2StateButton) return new q2StateButton(id, parent, priority, rect, attributes, n, s, d, ds);
        return new qRadioButton(id, parent, priority, rect, attributes, n, s, d, ds);
      }
      if (colourAndFont || pictures) {
        if (kind == qCtl::ctPushButton) return new qPushButton(id, parent, priority, rect, text, attributes, color, font.get());
        if (kind == qCtl::ct2StateButton) return new q2StateButton(id, parent, priority, rect, text, attributes, color, font.get());
        return new qRadioButton(id, parent, priority, rect, text, attributes, color, font.get());
      }
      if (kind == qCtl::ctPushButton) return new qPushButton(id, parent, priority, rect, text, attributes, theme.get());
      if (kind == qCtl::ct2StateButton) return new q2StateButton(id, parent, priority, rect, text, attributes, theme.get());
      return new qRadioButton(id, parent, priority, rect, text, attributes, theme.get());
    }
    case qCtl::ctGroup:
      if (pictures && picture.get()) {
        pictureConstruction = true;
        return new qGroupCtl(id, parent, priority, rect, text, attributes, *picture.get());
      }
      if (colourAndFont || pictures) return new qGroupCtl(id, parent, priority, rect, text, attributes, color, font.get());
      return new qGroupCtl(id, parent, priority, rect, text, attributes, theme.get());
    case qCtl::ctStatic:
      if (pictures && picture.get()) {
        pictureConstruction = true;
        return new qStaticCtl(id, parent, priority, rect, attributes, *picture.get());
      }
      if (colourAndFont || pictures) return new qStaticCtl(id, parent, priority, rect, text, attributes, color, font.get());
      return new qStaticCtl(id, parent, priority, rect, text, attributes, theme.get());
    case qCtl::ctTabset: {
      unsigned long building = attributes | qCtl::attrLayoutSuspended;
      qTabset* tabset = colourAndFont || pictures
                            ? new qTabset(id, parent, priority, rect, building, color, font.get())
                            : new qTabset(id, parent, priority, rect, building, theme.get());
      for (ctlPrefix::tab const& tab : prefix.tabs) tabset->insertTab(-1, tab.id, tab.text.c_str(), nullptr);
      tabset->clearAttrib(qCtl::attrLayoutSuspended);
      tabset->internalCalcLayout();
      return tabset;
    }
    case qCtl::ctList: case qCtl::ctList2: {
      // A dialog's list lies among the dialog's controls. Popup mode belongs
      // to drop-downs and menus made in code: it would put the list on the
      // display, modal while shown, where it would outlive the dialog.
      unsigned long inDialog = attributes & ~qList::attrPopupMode;
      if (pictures && picture.get()) {
        pictureConstruction = true;
        return new qListCtl(id, parent, priority, rect, inDialog, *picture.get());
      }
      if (colourAndFont || pictures) return new qListCtl(id, parent, priority, rect, inDialog, color, font.get());
      return new qListCtl(id, parent, priority, rect, inDialog, theme.get());
    }
    case qCtl::ctScrollBar: case qCtl::ctSlider: case qCtl::ctMiniScroll:
      return constructSlider(kind, rec, parent, prefix, theme.get(), font.get(), picture.get(), extra,
                             colourAndFont, pictures, pictureConstruction);
    case qCtl::ctEdit: case qCtl::ctText: case qCtl::ctEnhEdit:
      return constructText(kind, rec, parent, theme.get(), font.get(), picture.get(), colourAndFont, pictures,
                           pictureConstruction);
    case qCtl::ctCombo:
      if (colourAndFont) return new qComboCtl(id, parent, priority, rect, attributes, kTextInk, color, font.get());
      return new qComboCtl(id, parent, priority, rect, attributes, kTextInk, pictures ? qCtl::stdImgTheme : theme.get());
    case qCtl::ctNumEdit: {
      auto [incr, page, value, maxValue, minValue] = prefix.values;
      if (colourAndFont)
        return new qNumEdit(id, parent, priority, rect, kTextInk, incr, page, value, maxValue, minValue, color,
                            font.get());
      return new qNumEdit(id, parent, priority, rect, kTextInk, pictures ? qCtl::stdImgTheme : theme.get(), incr, page,
                          value, maxValue, minValue);
    }
    default:
      return new qDummyUserCtl(id, parent, priority, rect, text, attributes, color, font.get());
  }
}

}  // namespace

qCtl::__scase_load::~__scase_load() {
  for (qFont* font : fonts)
    if (font) font->release();
  for (qBitmap* picture : pictures)
    if (picture) picture->release();
  for (qTheme* theme : themes)
    if (theme) theme->release();
}

bool qCtl::internalLoadCtlData(qDataInput& input, __sc_ctl_common& data) {
  definitionReading::recordReader in(input);
  data.id = in.word();
  in.word();  // reserved
  data.priority = static_cast<int16_t>(in.word());
  data.x = static_cast<int16_t>(in.word());
  data.y = static_cast<int16_t>(in.word());
  data.width = static_cast<int16_t>(in.word());
  data.height = static_cast<int16_t>(in.word());
  data.themeIndex = in.word();
  in.word();  // reserved
  data.fontKind = in.word();
  data.fontIndex = in.word();
  data.stdFont = in.word();
  data.pictureKind = in.word();
  data.pictureIndex = in.word();
  in.word();  // reserved
  if (data.version >= 4) {
    short sides[4];
    for (short& side : sides) side = static_cast<short>(in.word());
    data.inset = {sides[0], sides[1], sides[2], sides[3]};
  }
  data.attributes = in.u32();
  data.color = in.u32();
  data.visible = in.byte();
  data.enabled = in.byte();
  uint8_t length = in.byte();
  if (data.version >= 2) in.byte();  // reserved
  data.text.assign(length, '\0');
  if (length && in.ok()) {
    bool whole = input.readBytes(data.text.data(), length) == length;
    if (!whole) return false;
  }
  return in.ok();
}

bool qDialog::createChildCtl(qDataInput& input, qCompLayer* parent, __scase_load& load, int depth) {
  if (depth > kMaxNesting) return false;
  definitionReading::recordReader in(input);
  uint16_t kind = in.word();
  ctlPrefix prefix;
  if (!in.ok() || !readPrefix(in, kind, load.version, prefix)) return false;
  __sc_ctl_common rec;
  rec.version = load.version;
  if (!internalLoadCtlData(input, rec)) return false;
  if (load.version < 7 && kind == ctEdit) rec.attributes = qEnhEditCtl::ConvertEditAttributes(rec.attributes);
  if (load.version < 7 && kind == ctText) rec.attributes |= 0x60;
  bool pictureConstruction = false;
  qCtl* ctl = constructCtl(kind, rec, parent, load, prefix, pictureConstruction);
  if (!ctl) return false;
  if (pictureConstruction && load.version >= 4) ctl->setInset(rec.inset);
  ctl->setVisible(rec.visible != 0);
  ctl->setEnabled(rec.enabled != 0);
  uint16_t children = in.word();
  if (!in.ok()) return false;
  for (uint16_t i = 0; i < children; ++i)
    if (!createChildCtl(input, ctl, load, depth + 1)) return false;
  return true;
}

void qDialog::populateFromSCase(qSuitCase& archive, int index, bool noInit) {
  std::unique_ptr<qIMemFile> blob;
  if (archive.getType(index) == qSuitCase::dialog) {
    try {
      blob.reset(archive.loadBlob(index, false));
    } catch (qError const&) {
      blob.reset();  // a damaged item is a missing one
    }
  }
  if (!blob) definitionReading::refuse("Missing or invalid suitcase dialog entry!", index);
  blob->seek(4, qFile::seekStart);
  definitionReading::recordReader in(*blob);
  uint16_t marker = in.word();
  uint16_t version = in.word();
  if (!in.ok() || marker != 0 || version < kFirstVersion || version > kLastVersion)
    definitionReading::refuse("Unsupported Dialog Definition version", version);

  __scase_load load;
  load.version = version;
  load.archive = &archive;
  readFontTable(in, load);
  readPictureTable(in, load);
  readThemeTable(in, load);

  __sc_ctl_common rec;
  rec.version = version;
  if (!in.ok() || !internalLoadCtlData(*blob, rec)) definitionReading::refuse("Invalid dialog definition!", 0);
  setId(rec.id);
  setPriority(rec.priority);
  definitionReading::heldRef<qFont> font;
  if (rec.fontKind > kFromTable || !recordFont(load, rec.fontKind, rec.fontIndex, rec.stdFont, font))
    definitionReading::refuse("Bad dialog data", 0);
  setFont(font.get() ? font.get() : internalDefaultFont());
  setSize({rec.width, rec.height});
  setPosition({rec.x, rec.y});
  definitionReading::heldRef<qBitmap> picture;
  if (!recordPicture(load, rec.pictureKind, rec.pictureIndex, picture)) definitionReading::refuse("Bad dialog data", 0);
  setImage(picture.get());
  setAttribBits(rec.attributes, true);
  setColor(qColorSpec(rec.color));
  setEnabled(rec.enabled != 0);
  setText(rec.text.c_str());
  definitionReading::heldRef<qTheme> theme;
  bool validTheme = rec.themeIndex < 0x8000 || rec.themeIndex >= kDefaultArchiveTheme;
  if (!validTheme || !recordTheme(load, rec.themeIndex, theme)) definitionReading::refuse("Bad dialog data", 0);
  setTheme(theme.get());
  if (rec.themeIndex == kImageTheme && version >= 4) setInset(rec.inset);

  definitionReading::recordReader children(*blob);
  uint16_t count = children.word();
  if (!children.ok()) definitionReading::refuse("Invalid Dialog definition", 0);
  for (uint16_t i = 0; i < count; ++i)
    if (!createChildCtl(*blob, this, load, 1)) definitionReading::refuse("Invalid Dialog definition", 0);

  if (noInit) return;
  internalCalcLayout();
  registerModal();
  if (getAttrib() & attrCentred) centreInPort();
  setSelected(true);
}

}  // namespace qSh
