// The composite theme's archive: choosing the default archive, sharing
// one theme per archive, reading the parameter record and measuring the
// frame from the alpha of its pictures.

#include "qCompTheme.h"

#include <algorithm>
#include <memory>

#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qModule.h"
#include "qSuitCase.h"

namespace qSh {

qSuitCase* qCompTheme::builtIn = nullptr;

namespace {

constexpr char const* kSource = "source\\qCompTheme";
constexpr short kBuiltInThemeResource = 32;
constexpr uint32_t kParameterVersion = 1;

// Set when the preference's file could not be opened: it is not tried
// again for the rest of the process.
bool defaultFileFailed = false;

uint32_t little32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool opaqueAt(qBitmap const& picture, short x, short y) { return picture.getPixel({x, y}).getAlpha() == 255; }

// Each measure answers for a picture with alpha; a missing picture or one
// without alpha measures 0.
template <typename Measure>
int32_t measure(qBitmap const* picture, Measure how) {
  if (!picture || !picture->isAlphaValid()) return 0;
  return how(*picture, picture->getSize().width(), picture->getSize().height());
}

// The first row from the top with an opaque pixel; the width when none has.
int32_t firstOpaqueRow(qBitmap const& p, short width, short height) {
  for (short y = 0; y < height; ++y)
    for (short x = 0; x < width; ++x)
      if (opaqueAt(p, x, y)) return y;
  return width;
}

int32_t leftInset(qBitmap const& p, short width, short height) {
  for (short y = 0; y < height; ++y)
    for (short x = 0; x < width; ++x)
      if (opaqueAt(p, x, y)) return x;
  return width;
}

int32_t rightInset(qBitmap const& p, short width, short height) {
  for (short y = 0; y < height; ++y)
    for (short x = short(width - 1); x >= 0; --x)
      if (opaqueAt(p, x, y)) return width - 1 - x;
  return 0;
}

int32_t bottomInset(qBitmap const& p, short width, short height) {
  for (short y = short(height - 1); y >= 0; --y)
    for (short x = 0; x < width; ++x)
      if (opaqueAt(p, x, y)) return height - 1 - y;
  return 0;
}

}  // namespace

std::list<qCompTheme*>& qCompTheme::cthemes() {
  static std::list<qCompTheme*> themes;
  return themes;
}

qTheme* qTheme::create(qSuitCase* suitCase) { return qCompTheme::create(suitCase); }

bool qCompTheme::isCompTheme(qTheme const* theme) {
  auto& themes = cthemes();
  return std::find(themes.begin(), themes.end(), theme) != themes.end();
}

qSuitCase* qCompTheme::openDefault() {
  if (builtIn) return builtIn;
  if (!defaultFileFailed) {
    char const* name = qApp::app ? qApp::app->getProfileString("qshell", "newlook", "newlook.sui") : "newlook.sui";
    try {
      builtIn = new qSuitCase(name);
      return builtIn;
    } catch (qError const&) {
      defaultFileFailed = true;
    }
  }
  qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
  qIMemFile* stream = framework ? framework->loadResource(qModule::resSuitcase, kBuiltInThemeResource) : nullptr;
  if (!stream) return nullptr;
  try {
    builtIn = new qSuitCase(stream);
  } catch (...) {
    delete stream;
    throw;
  }
  return builtIn;
}

qCompTheme* qCompTheme::create(qSuitCase* suitCase) {
  if (!suitCase) suitCase = openDefault();
  if (!suitCase) return nullptr;
  for (qCompTheme* theme : cthemes())
    if (theme->suitCase_ == suitCase) {
      theme->use();
      return theme;
    }
  try {
    return new qCompTheme(suitCase);
  } catch (...) {
    // The archive was handed over: a theme that cannot be made must not
    // leave it behind, nor leave a dangling default.
    if (suitCase == builtIn) builtIn = nullptr;
    delete suitCase;
    throw;
  }
}

qCompTheme::qCompTheme(qSuitCase* suitCase) : qStdTheme(itCompTheme), suitCase_(suitCase) {
  if (!suitCase) throw qShellError("Missing Suitcase for theme construction!", 0, kSource, __LINE__, false);
  if (suitCase->getCount() < minimumEntries)
    throw qShellError("Comp theme suitcase -- not enough entries!", suitCase->getCount(), kSource, __LINE__, false);
  readParameters();
  if (parmsValid_) measureInsets();
  cthemes().push_back(this);
}

// A theme deleted without its last release still leaves the list and
// deletes its archive.
qCompTheme::~qCompTheme() { cleanUpNow(); }

void qCompTheme::cleanUpNow() {
  cthemes().remove(this);
  releasePieces();
  if (suitCase_ == builtIn) builtIn = nullptr;
  delete suitCase_;
  suitCase_ = nullptr;
}

// The record is read in full before anything is stored: a record that is
// cut short, of another tag or of another version leaves the theme
// without parameters.
void qCompTheme::readParameters() {
  if (suitCase_->getCount() <= eParameters || suitCase_->getType(eParameters) != qSuitCase::themeParams) return;
  std::unique_ptr<qIMemFile> stream;
  try {
    stream.reset(suitCase_->loadBlob(eParameters));
  } catch (qError const&) {
    return;
  }
  constexpr unsigned long kRecordBytes = 56;
  if (!stream || stream->getLength() < kRecordBytes) return;
  uint8_t const* record = stream->getDataPtr();
  if (std::memcmp(record + 4, "CTHx", 4) != 0 || little32(record + 8) != kParameterVersion) return;
  int32_t values[10];
  for (int i = 0; i < 10; ++i) values[i] = int32_t(little32(record + 12 + 4 * i));
  qCompThemeParms p;
  p.frameLeft = values[0];
  std::copy(values + 1, values + 4, p.frameTop);
  p.frameGrowWidth = values[4];
  std::copy(values + 5, values + 8, p.frameGrowHeight);
  p.titleTextX = values[8];
  p.titleTextY = values[9];
  p.stretchBottom = record[52] != 0;
  p.stretchSides = record[53] != 0;
  p.altTitleRow = record[54] != 0;
  p.gradientFill = record[55] != 0;
  parms_ = p;
  parmsValid_ = true;
}

void qCompTheme::measureInsets() {
  parms_.frameInsetLeft = measure(piece(eDlgFrame + 1), leftInset);
  parms_.frameInsetRight = measure(piece(eDlgFrame + 5), rightInset);
  parms_.frameInsetBottom = measure(piece(eDlgFrame + 3), bottomInset);
  parms_.frameInsetTopTitle = measure(piece(parms_.altTitleRow ? eTitleRowActive + 1 : eTitleActive), firstOpaqueRow);
  parms_.frameInsetTopSmall = measure(piece(parms_.altTitleRow ? eTitleRowSmallActive + 1 : eDlgFrame + 7), firstOpaqueRow);
  parms_.frameInsetTopNone = measure(piece(eDlgFrame + 1), firstOpaqueRow);
}

// Entries are loaded once; one that does not hold the expected kind of
// item, or cannot be read, stays null.
qBitmap* qCompTheme::piece(int index) {
  if (!suitCase_ || index < 0 || index >= suitCase_->getCount()) return nullptr;
  if (pieces_.empty()) {
    pieces_.assign(std::size_t(suitCase_->getCount()), nullptr);
    fonts_.assign(std::size_t(suitCase_->getCount()), nullptr);
    loaded_.assign(std::size_t(suitCase_->getCount()), false);
  }
  if (!loaded_[std::size_t(index)]) {
    loaded_[std::size_t(index)] = true;
    try {
      if (suitCase_->getType(index) == qSuitCase::bitmap) pieces_[std::size_t(index)] = suitCase_->loadBitmap(index, false);
      else if (suitCase_->getType(index) == qSuitCase::font) fonts_[std::size_t(index)] = suitCase_->loadFont(index, false);
    } catch (qError const&) {
    }
  }
  return pieces_[std::size_t(index)];
}

qFont* qCompTheme::font(int index) {
  piece(index);
  if (index < 0 || std::size_t(index) >= fonts_.size()) return nullptr;
  return fonts_[std::size_t(index)];
}

qSize<short> qCompTheme::pieceSize(int index) {
  qBitmap* p = piece(index);
  return p ? p->getSize() : qSize<short>();
}

void qCompTheme::releasePieces() {
  for (qBitmap* p : pieces_)
    if (p) p->release();
  for (qFont* f : fonts_)
    if (f) f->release();
  pieces_.clear();
  fonts_.clear();
  loaded_.clear();
}

qFont* qCompTheme::getFontForCtlType(qCtl::ctlType kind) {
  int index = -1;
  switch (kind) {
    case qCtl::ctDialog: case qCtl::ctCombo: index = eTitleFont; break;
    case qCtl::ctPushButton: index = ePushFont; break;
    case qCtl::ct2StateButton: index = eCheckFont; break;
    case qCtl::ctGroup: index = eGroupFont; break;
    case qCtl::ctRadioButton: index = eRadioFont; break;
    case qCtl::ctStatic: index = eStaticFont; break;
    case qCtl::ctList: case qCtl::ctList2: index = 87; break;
    case qCtl::ctPopup: case qCtl::ctPopup2: index = 144; break;
    default: return nullptr;
  }
  qFont* found = font(index);
  if (found) found->use();
  return found;
}

int qCompTheme::titleStyle(uint32_t attributes) const {
  if ((attributes & 0x40) && parmsValid_) return 1;
  if (attributes & 0x4) return 2;
  return 0;
}

}  // namespace qSh
