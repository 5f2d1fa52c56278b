#pragma once
// The composite theme, the toolkit's "new look": every control it draws is
// assembled from the pictures, fonts and colour strips of one theme
// archive (nine-piece frames, three-piece buttons, pictures by state). The
// theme builds one picture per control and state from those pieces, keeps
// it in the control's theme data and copies it on every later draw; layout
// drops the pictures when size, text or attributes change.
//
// Theme archive entries (a nine-piece frame is, in this order, top-left,
// left edge, bottom-left, bottom edge, bottom-right, right edge, top-right,
// top edge, centre; "by state" is four entries for normal, selected,
// disabled, disabled and selected; a colour strip is a picture whose pixel
// (i, 0) is colour i):
//    0,1 title bar active/inactive   2-10 dialog frame       11 title colours
//    12 title font                   13-24 push button left/middle/right by state
//    25 push button text colours     26 push button font     27-30 radio box by state
//    32 radio font                   33-36 check box by state
//    37 check/radio text colours     38 check font           39-49 edit frame
//    50-58 scroll thumb              59-76 scroll arrows/tracks
//    77-87 list frame/colours/font   88-103 mini scroll      104-107 combo button
//    108-118 slider                  119 static colours (5: background)
//    120 static font                 121-128 group frame     129 group colours
//    130 group font                  131-144 popup menu      145-167 tabs
//    168 parameter record            169-180 three-piece title rows
//    181-186 close boxes             187 client gradient     188 plain edit font
//    189-191 push button focus picture
//
// The parameter record (entry 168, a data item of type themeParams) is
// little-endian: the item's length word, "CTHx", version 1, ten 32-bit
// values (frameLeft, frameTop by title style, frameGrowWidth,
// frameGrowHeight by title style, titleTextX, titleTextY) and four flag
// bytes (stretchBottom, stretchSides, altTitleRow, gradientFill).

#include <cstdint>
#include <list>
#include <vector>

#include "qTheme.h"

namespace qSh {

class qFont;
class qSuitCase;
class qGroupCtl;
class qStaticCtl;
class qPushButton;
class q2StateButton;
class qRadioButton;
class qDialog;
class comp2StateTData;
class compScrollTData;

struct qCompThemeParms {
  int32_t frameLeft = 0;
  int32_t frameTop[3] = {};  // by title style: 0 normal, 1 small, 2 none
  int32_t frameGrowWidth = 0;
  int32_t frameGrowHeight[3] = {};
  int32_t titleTextX = 0;
  int32_t titleTextY = 0;
  bool stretchBottom = false;
  bool stretchSides = false;
  bool altTitleRow = false;
  bool gradientFill = false;
  // Measured from the alpha of the frame pictures.
  int32_t frameInsetLeft = 0;
  int32_t frameInsetRight = 0;
  int32_t frameInsetBottom = 0;
  int32_t frameInsetTopTitle = 0;
  int32_t frameInsetTopSmall = 0;
  int32_t frameInsetTopNone = 0;
};

class qCompTheme : public qStdTheme {
 public:
  // Archive entries the layout and drawing name.
  enum entry : int {
    eTitleActive = 0, eDlgFrame = 2, eTitleColours = 11, eTitleFont = 12, ePushPieces = 13,
    ePushColours = 25, ePushFont = 26, eRadioBox = 27, eRadioFont = 32, eCheckBox = 33,
    eCheckColours = 37, eCheckFont = 38, eStaticColours = 119, eStaticFont = 120,
    eEditFrame = 39, eEditCentre = 47, eEditCentreTinted = 48, eEditCentreDisabled = 49, eScrollThumb = 50, eVScrollTop = 59, eVScrollBottom = 63, eVScrollTrack = 67,
    eHScrollLeft = 68, eHScrollRight = 72, eHScrollTrack = 76, eListFrame = 77, eListColours = 86,
    eListFont = 87, eMiniScroll = 88, eComboButton = 104, eSliderThumb = 108, eSliderTrackH = 117,
    eSliderTrackV = 118, eGroupFrame = 121, eGroupColours = 129, eGroupFont = 130, eMenuFrame = 131,
    eMenuRows = 139, eMenuColours = 143, eMenuFont = 144, eTabBar = 145, eTabLeft = 146,
    eTabMiddle = 150, eTabRight = 154, eTabScrollBack = 158, eTabScrollForward = 162,
    eTabColours = 166, eTabFont = 167, eParameters = 168,
    eTitleRowActive = 169, eTitleRowSmallActive = 175, eCloseBox = 181, eCloseBoxSmall = 184,
    eGradient = 187, eEditFont = 188, eFocusPieces = 189, eEntryCount = 192,
  };
  static constexpr int minimumEntries = 168;

  // Every composite theme alive, and the archive of the default one.
  static std::list<qCompTheme*>& cthemes();
  static qSuitCase* builtIn;

  static bool isCompTheme(qTheme const* theme);
  qCompThemeParms const& getXParms() const { return parms_; }
  bool hasParms() const { return parmsValid_; }
  qSuitCase* getSuitCase() const { return suitCase_; }
  // The font entry of a control kind with a reference for the caller, or
  // null for kinds without one.
  qFont* getFontForCtlType(qCtl::ctlType kind);
  // 0 normal title bar, 1 small (attribute 0x40 while the theme has
  // parameters), 2 none (attribute 4 otherwise).
  int titleStyle(uint32_t dialogAttributes) const;

  void cleanUpNow() override;
  void internalCalcLayout(qCtl* ctl) override;
  qCtl::ctlHit internalHitTest(qCtl* ctl, qPoint<short> const& point) override;

  void layoutDlg(qDialog* dlg) override;
  qCtl::ctlHit htestDlg(qDialog* dlg, qPoint<short> const& point) override;
  void renderDlg(qDialog* dlg, qBitmap& target, qPoint<short> const& origin,
                 qRect<short> const& update) override;
  void layoutPushButton(qPushButton* button) override;
  qCtl::ctlHit htestPushButton(qPushButton* button, qPoint<short> const& point) override;
  void renderPushButton(qPushButton* button, qBitmap& target, qPoint<short> const& origin,
                        qRect<short> const& update) override;
  void layout2StateButton(q2StateButton* button) override;
  qCtl::ctlHit htest2StateButton(q2StateButton* button, qPoint<short> const& point) override;
  void render2StateButton(q2StateButton* button, qBitmap& target, qPoint<short> const& origin,
                          qRect<short> const& update) override;
  void layoutRadioButton(qRadioButton* button) override;
  qCtl::ctlHit htestRadioButton(qRadioButton* button, qPoint<short> const& point) override;
  void renderRadioButton(qRadioButton* button, qBitmap& target, qPoint<short> const& origin,
                         qRect<short> const& update) override;
  virtual void layoutGroup(qGroupCtl* group);
  void renderGroup(qGroupCtl* group, qBitmap& target, qPoint<short> const& origin,
                   qRect<short> const& update) override;
  virtual void layoutStatic(qStaticCtl* ctl);
  void renderStatic(qStaticCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  // Scroll bars, sliders and mini scrolls (qCompThemeParts.cpp).
  void layoutScroll(qScrollBar* bar) override;
  void renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  void layoutSlider(qSliderCtl* slider) override;
  void renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  void layoutMiniScroll(qMiniScroll* mini) override;
  void renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin,
                        qRect<short> const& update) override;
  // List boxes.
  void layoutList(qListCtl* list) override;
  void renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) override;
  void renderListItem(qList* list, qBitmap& target, qRect<short> const& row, qLItem* item, bool focused) override;
  short calcListItemHeight(qList* list, qLItem* item) override;
  // A selected row on the selection bar of the list strip (its sixth
  // colour) in the text colour for it (its second), when the theme has
  // them; a theme that lists no bar colour inverts the row as the standard
  // theme does.
  void renderListRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool focused, qFont* font,
                     qColorSpec text, qColorSpec background) override;
  // Text controls, numeric fields, popup menus and combo boxes
  // (qCompThemeFields.cpp).
  void layoutEdit(qEnhEditCtl* ctl) override;
  void renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                  qRect<short> const& update) override;
  void layoutNumEdit(qNumEdit* ctl) override;
  void renderNumEdit(qNumEdit* ctl, qBitmap& target, qPoint<short> const& origin,
                     qRect<short> const& update) override;
  void layoutPopupMenu(qPopup* popup) override;
  void renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                       qRect<short> const& update) override;
  void renderPopupItem(qPopup* popup, qBitmap& target, qRect<short> const& row, qLItem* item,
                       bool highlighted) override;
  // Without the standard margins: the text's width, the font's height + 2.
  void calcPopupItemSize(qLItem* item, qFont* font, qSize<short>& size) override;
  // Combo boxes: the edit field beside the drop button's picture.
  void layoutCombo(qComboCtl* combo) override;
  qCtl::ctlHit htestCombo(qComboCtl* combo, qPoint<short> const& point) override;
  void renderCombo(qComboCtl* combo, qBitmap& target, qPoint<short> const& origin,
                   qRect<short> const& update) override;
  // Tab strips: tabs of three pieces that overlap, on a bar.
  void layoutTabset(qTabset* tabset) override;
  void renderTabset(qTabset* tabset, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  void layoutTabItem(qTabItem* item) override;
  void renderTabItem(qTabItem* item, qBitmap& target, qPoint<short> const& origin,
                     qRect<short> const& update) override;

 private:
  friend class qTheme;
  // The theme of that archive (the default one for null) with one
  // reference for the caller; the archive passes to the theme. Raises
  // qShellError for an archive that cannot be a theme (the archive is then
  // deleted); null when there is no default archive.
  static qCompTheme* create(qSuitCase* suitCase);
  explicit qCompTheme(qSuitCase* suitCase);
  ~qCompTheme() override;
  // The default archive: the preference file, else the built-in resource.
  static qSuitCase* openDefault();
  void readParameters();
  void measureInsets();

  // The picture or font of an entry, kept by the theme; null when the
  // entry holds none.
  qBitmap* piece(int index);
  qFont* font(int index);
  qSize<short> pieceSize(int index);
  void releasePieces();

  // Layout and drawing helpers (qCompThemeDraw.cpp).
  void setDlgInset(qDialog* dlg, int style);
  qRect<short> closeBoxRect(qDialog* dlg, int style);
  qBitmap* createDlgImage(qDialog* dlg, qSize<short> size, int style, bool active, qRect<short> const& closeBox);
  qBitmap* createPButImage(qPushButton* button, int type);
  qBitmap* createCheckImage(qCtl* button, int state);
  qBitmap* createGroupImage(qGroupCtl* group, int state);
  qBitmap* createStaticImage(qStaticCtl* ctl, int state);
  void layoutCheck(qCtl* button, bool radio);
  // The button's data, laid out again when it is stale.
  comp2StateTData* checkData(qCtl* button);
  void renderCheck(qCtl* button, qBitmap& target, qPoint<short> const& origin);
  // The theme data of a slider kind, its part pictures dropped where a
  // part's size changed since they were made.
  compScrollTData* partData(qSlider* slider);
  // A picture of the size covered by a nine-piece frame from the entry.
  qBitmap* ninePicture(int first, qSize<short> size);
  qBitmap* ninePicture(int const* pieces, qSize<short> size);
  // The inset of a control drawn in the nine-piece frame from the entry,
  // with a shown scroll bar placed inside the right edge.
  qInset<short> insetInFrame(qCtl* ctl, int frame, qScrollBar* bar);
  qInset<short> fieldFrame(qEnhEditCtl* ctl);
  qBitmap* createEditImage(qEnhEditCtl* ctl, int state);
  // A menu row: its background picture by state, then the separator's
  // lines or the item's check mark, text and shortcut.
  void renderPopupItem(qBitmap& target, qRect<short> const& row, qLItem* item, bool highlighted);
  // A picture of the size tiled with the entry's picture, which is first
  // scaled across the strip's axis to the size when fitAcross is set.
  qBitmap* stripPicture(int entry, qSize<short> size, bool horizontal, bool fitAcross);
  // The entry's picture scaled to the size.
  qBitmap* scaledPiece(int entry, qSize<short> size);
  // The two arrows (or mini scroll halves) in their states' pictures,
  // from the first entries of the top or left one and of the other one.
  void renderArrows(qSlider* slider, compScrollTData& data, int firstEntry, int secondEntry, qBitmap& target,
                    qPoint<short> const& origin);
  qBitmap* createTabImage(qTabItem* item, int state);
  // Draws a nine-piece frame (eight without a centre) from the entry.
  void stdFrameRect(qBitmap& target, qRect<short> const& rect, int const* pieces, bool stretchTop,
                    bool stretchBottom, bool stretchSides);
  // The colour at the index of a colour strip; opaque black when missing.
  qColorSpec stripColour(int strip, int index);

  qSuitCase* suitCase_;  // owned
  std::vector<qBitmap*> pieces_;  // by entry, loaded on first use
  std::vector<qFont*> fonts_;
  std::vector<bool> loaded_;
  bool parmsValid_ = false;
  qCompThemeParms parms_;
};

}  // namespace qSh
