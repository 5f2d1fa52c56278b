#pragma once
// Themes give controls their look: a theme lays a control out (its inset
// and part rectangles), tells which part of it a point hits and draws it.
// Themes are shared by many controls and counted by references. The
// standard theme and the image theme exist from the moment the framework
// library is loaded, each holding one reference, so that a control given
// no theme always finds one; plug-in modules may make themes of their own.

#include <cstring>
#include <functional>
#include <vector>

#include "qColor.h"
#include "qCtl.h"
#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qBitmap;
class qComboCtl;
class qDialog;
class qEnhEditCtl;
class qGroupCtl;
class qList;
class qListCtl;
struct qLItem;
class qMiniScroll;
class qModule;
class qPopup;
class qNumEdit;
class qPushButton;
class qRadioButton;
class qScrollBar;
class qSlider;
class qSliderCtl;
class qStaticCtl;
class qSuitCase;
class qTabItem;
class qTabset;
class q2StateButton;

// Data a theme attaches to a control; it lives and dies with the control.
// Each theme family tags its data so that another family's data is
// recognised as absent.
class qThemeData {
 public:
  virtual ~qThemeData() = default;
  bool hasTag(char const* tag) const { return std::memcmp(tag_, tag, 4) == 0; }

 protected:
  explicit qThemeData(char const* tag) { std::memcpy(tag_, tag, 4); }

 private:
  char tag_[4];
};

class qTheme : public qThing {
 public:
  // The entry a theme plug-in exports: takes the argument string named
  // with the theme and returns a new theme (one reference) or null.
  using createFunction = qTheme* (*)(char const* argument);
  static constexpr char const* createFunc = "createTheme";

  void use() { ++refs_; }
  // Removes one reference; at zero calls cleanUpNow and deletes the theme.
  // Returns the new count.
  int release();
  int getRefCount() const { return refs_; }
  void internalSaferDelete() override;

  // The theme the plug-in module of that plain name makes from the
  // argument, with its first reference for the caller; the theme keeps the
  // module loaded. Null when the module does not load, lacks the entry or
  // the entry makes no theme; the module is then released.
  static qTheme* create(char const* moduleName, char const* argument);
  // The composite theme of the theme archive, which passes to the theme
  // (null: the default composite theme), with one reference for the
  // caller. Raises qShellError for an archive that is no theme.
  static qTheme* create(qSuitCase* suitCase);

  // The point given to the drawing is where the control's parent lies in
  // the target; the update rectangle is the part of the target redrawn.
  virtual void render(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                      qRect<short> const& update) = 0;
  virtual void internalCalcLayout(qCtl* ctl) = 0;
  // The point is in the coordinates of the control's parent.
  virtual qCtl::ctlHit internalHitTest(qCtl* ctl, qPoint<short> const& point) = 0;
  // Runs once, just before the last release deletes the theme.
  virtual void cleanUpNow() {}
  // One row of a list box, in the list's own picture; the item may be
  // null (an empty row that only shows the focus).
  virtual void renderListItem(qList* list, qBitmap& target, qRect<short> const& row, qLItem* item, bool focused);
  // One row of a popup menu, in the menu's own picture; highlighted is
  // the row under the pointer.
  virtual void renderPopupItem(qPopup* popup, qBitmap& target, qRect<short> const& row, qLItem* item,
                               bool highlighted);
  // The height of a list's items.
  virtual short calcListItemHeight(qList* list, qLItem* item);

 protected:
  explicit qTheme(internalType type = itTheme) { setInternalType(type); }
  ~qTheme() override;

 private:
  void deleteWithModule();

  int refs_ = 1;
  qModule* module_ = nullptr;  // the plug-in that made the theme, one reference
};

// The standard theme's per-control data.
class qSThemeData : public qThemeData {
 public:
  qSThemeData() : qThemeData("STHM") {}
};

// Check and radio buttons: the box, the caption and the focus rectangle
// around both, in the coordinates of the button's parent.
class tdat2State : public qSThemeData {
 public:
  qRect<short> box, text, focus;
};
class tdatRadio : public tdat2State {};

// Combo boxes: the drop button, in the coordinates of the combo's parent.
class tdatCombo : public qSThemeData {
 public:
  qRect<short> button;
};

// Draws every control from bevels, lines and text in shades of the
// control's one colour. Each kind has its own layout, hit test and drawing
// operation, so a derived theme can change one kind alone.
class qStdTheme : public qTheme {
 public:
  qStdTheme() : qTheme(itStdTheme) {}

  void render(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
              qRect<short> const& update) override;
  void internalCalcLayout(qCtl* ctl) override;
  qCtl::ctlHit internalHitTest(qCtl* ctl, qPoint<short> const& point) override;

  virtual void layoutDefault(qCtl* ctl);
  virtual qCtl::ctlHit htestDefault(qCtl* ctl, qPoint<short> const& point);
  virtual void renderDefault(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                             qRect<short> const& update);
  virtual void layoutDlg(qDialog* dlg);
  virtual qCtl::ctlHit htestDlg(qDialog* dlg, qPoint<short> const& point);
  virtual void renderDlg(qDialog* dlg, qBitmap& target, qPoint<short> const& origin,
                         qRect<short> const& update);
  virtual void layoutPushButton(qPushButton* button);
  virtual qCtl::ctlHit htestPushButton(qPushButton* button, qPoint<short> const& point);
  virtual void renderPushButton(qPushButton* button, qBitmap& target, qPoint<short> const& origin,
                                qRect<short> const& update);
  virtual void layout2StateButton(q2StateButton* button);
  virtual qCtl::ctlHit htest2StateButton(q2StateButton* button, qPoint<short> const& point);
  virtual void render2StateButton(q2StateButton* button, qBitmap& target,
                                  qPoint<short> const& origin, qRect<short> const& update);
  virtual void renderGroup(qGroupCtl* group, qBitmap& target, qPoint<short> const& origin,
                           qRect<short> const& update);
  virtual void layoutRadioButton(qRadioButton* button);
  virtual qCtl::ctlHit htestRadioButton(qRadioButton* button, qPoint<short> const& point);
  virtual void renderRadioButton(qRadioButton* button, qBitmap& target, qPoint<short> const& origin,
                                 qRect<short> const& update);
  virtual void renderStatic(qStaticCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const& update);
  // The tab strip places its tabs from the first visible one on and tells
  // the strip the last one it could show; the tabs take the clicks.
  virtual void layoutTabset(qTabset* tabset);
  virtual qCtl::ctlHit htestTabset(qTabset* tabset, qPoint<short> const& point);
  virtual void renderTabset(qTabset* tabset, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const& update);
  virtual void layoutTabItem(qTabItem* item);
  virtual qCtl::ctlHit htestTabItem(qTabItem* item, qPoint<short> const& point);
  virtual void renderTabItem(qTabItem* item, qBitmap& target, qPoint<short> const& origin,
                             qRect<short> const& update);
  // Scroll bars, sliders and mini scrolls: layout writes their part
  // rectangles (qSlider::internalParts).
  virtual void layoutScroll(qScrollBar* bar);
  virtual qCtl::ctlHit htestScroll(qScrollBar* bar, qPoint<short> const& point);
  virtual void renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const& update);
  virtual void layoutSlider(qSliderCtl* slider);
  virtual qCtl::ctlHit htestSlider(qSliderCtl* slider, qPoint<short> const& point);
  virtual void renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const& update);
  virtual void layoutMiniScroll(qMiniScroll* mini);
  virtual qCtl::ctlHit htestMiniScroll(qMiniScroll* mini, qPoint<short> const& point);
  virtual void renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin,
                                qRect<short> const& update);
  // List boxes: the frame and every row; a row alone when it changes.
  virtual void layoutList(qListCtl* list);
  virtual void renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update);
  void renderListItem(qList* list, qBitmap& target, qRect<short> const& row, qLItem* item, bool focused) override;
  short calcListItemHeight(qList* list, qLItem* item) override;
  // A row in the given colours: the focus as a dotted rectangle, a
  // selected item inverted.
  virtual void renderListRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool focused, qFont* font,
                             qColorSpec text, qColorSpec background);
  // Popup menus: the inset beside the scroll bar and every item's size;
  // the raised frame and the rows.
  virtual void layoutPopupMenu(qPopup* popup);
  virtual void renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                               qRect<short> const& update);
  void renderPopupItem(qPopup* popup, qBitmap& target, qRect<short> const& row, qLItem* item,
                       bool highlighted) override;
  // A menu row in the given colours: a separator line, or the check mark,
  // the text and, after a '|' in the text, its shortcut at the right; the
  // item under the pointer raised.
  virtual void renderPopupRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool highlighted,
                              qFont* font, qColorSpec text, qColorSpec background);
  // The size of a menu item in the font: the check-mark column, the text
  // and the shortcut, with a margin of 3 all round.
  virtual void calcPopupItemSize(qLItem* item, qFont* font, qSize<short>& size);
  // Text controls (edit fields, text displays, rich text): the frame and
  // the text area, whose text the control keeps and the theme lays out and
  // draws with its colour runs, selection and caret.
  virtual void layoutEdit(qEnhEditCtl* ctl);
  virtual void renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                          qRect<short> const& update);
  // Whether a text display shows the text as an HTML page: its first tag
  // (declarations skipped) is an html tag.
  virtual bool isHTML(qEnhEditCtl* ctl, char const* text);
  virtual void layoutTextDispText(qEnhEditCtl* ctl, qSize<short> const& textSize);
  // An HTML text's page laid out for the text area: lines gets the page
  // height and width in front (the HTML edit control lays out itself).
  virtual void layoutTextCalculateHTML(qEnhEditCtl* ctl, qRect<short> const& area, std::vector<int32_t>& lines);
  // The text in the text area (target coordinates), from the first visible line.
  virtual void renderTDisplayText(qEnhEditCtl* ctl, qBitmap& target, qRect<short> const& area);
  // The page in the text area, scrolled, with the selection over it.
  virtual void renderTDisplayHTMLText(qEnhEditCtl* ctl, qBitmap& target, qRect<short> const& area);
  // Combo boxes: the edit part beside a square drop button, and the list's
  // height for up to five items; only the button takes clicks.
  virtual void layoutCombo(qComboCtl* combo);
  virtual qCtl::ctlHit htestCombo(qComboCtl* combo, qPoint<short> const& point);
  virtual void renderCombo(qComboCtl* combo, qBitmap& target, qPoint<short> const& origin,
                           qRect<short> const& update);
  // Numeric fields: the digits field beside the step arrows.
  virtual void layoutNumEdit(qNumEdit* ctl);
  virtual void renderNumEdit(qNumEdit* ctl, qBitmap& target, qPoint<short> const& origin,
                             qRect<short> const& update);

 protected:
  explicit qStdTheme(internalType type) : qTheme(type) {}
  // Draws the control through its kind's operation; false for the kinds
  // that have none.
  bool renderKind(qCtl* ctl, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update);
  // Check and radio buttons share one layout: a square box on the text's
  // baseline beside the caption.
  void layoutCheckBox(qCtl* button);
  static short checkBoxSide(qCtl const* button);
  // Inside the focus rectangle of the check box's data.
  static qCtl::ctlHit htestCheckBox(qCtl* button, qPoint<short> const& point);
  // A check box (round: a radio button) with its caption and focus.
  void renderCheckButton(qCtl* button, qBitmap& target, qPoint<short> const& origin, bool round);
  // The control's check-box data, or null when it has none of this theme.
  static tdat2State* checkData(qCtl* ctl);
  // The parts of a scroll bar or slider under a point, arrows included or not.
  static qCtl::ctlHit htestParts(qSlider* slider, qPoint<short> const& point, bool arrows);
  // The two arrows of a scroll bar or mini scroll, each pressed or not.
  static void renderArrows(qSlider* slider, qBitmap& target, qPoint<short> const& origin);
  // A selected item of an enabled list box without the focus looks dimmed.
  static bool dimmedRow(qList* list, qLItem* item);
  // Sets a text control's inset to the frame (plus the room its shown
  // scroll bars take) and the margin on every side, and lays the text out
  // in what is left; false when nothing is left.
  bool layoutEditText(qEnhEditCtl* ctl, qInset<short> const& frame, short margin);
  // The control's size less its inset.
  static qSize<short> textAreaSize(qCtl const* ctl);
  // The text of a text control inside its inset, clipped to the update.
  void renderEditText(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update);
  // Gives the parts of a numeric field their places (the field's own
  // coordinates) and lays out each part that moved.
  static void placeNumEditParts(qNumEdit* ctl, qRect<short> const& field, qRect<short> const& arrows);
  // Every item of the menu without a size of its own gets the size
  // calcPopupItemSize gives it in the font.
  void sizePopupItems(qPopup* popup, qFont* font);
  // The height calcPopupItemSize gives the item (a plain item for null).
  short popupItemHeight(qLItem* item, qFont* font);
  // The width of a menu item's check-mark column, text and shortcut.
  static short popupTextWidth(qLItem* item, qFont* font);
  static bool isPopupSeparator(qLItem const* item);
  // The menu's rows from its first visible item inside its inset (the
  // bounds given where the menu lies in the target), each clipped and
  // drawn by the menu itself or else by the drawing given.
  static void forEachPopupRow(qPopup* popup, qBitmap& target, qRect<short> const& bounds, qRect<short> const& update,
                              std::function<void(qRect<short> const&, qLItem*, bool)> const& draw);
  // The rows drawn as the standard menu draws them on the background.
  void renderPopupRows(qPopup* popup, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update,
                       qColorSpec background);
  // A separator's two lines across the middle three quarters of the row,
  // the upper one that far below the row's top.
  static void renderSeparatorLines(qBitmap& target, qRect<short> const& row, short top, qColorSpec upper,
                                   qColorSpec lower);
  // A menu item's check mark, text and shortcut inside the rectangle.
  static void renderPopupLabel(qBitmap& target, qRect<short> const& inside, qLItem* item, qFont* font,
                               qColorSpec text);
  // Places the caret layer of a text control at x, y of the target, one
  // line high.
  static void RenderCarat(qEnhEditCtl* ctl, qRect<short> const& area, int x, int y, int lineHeight);
  // Places a scroll bar's arrows (their lengths along the axis at the two
  // ends), its track between them and its thumb inside the area.
  static void placeScrollParts(qScrollBar* bar, qRect<short> const& area, int firstArrow, int lastArrow);
  // Places the tabs from the first visible one on, above a bottom bar of
  // that height, each shown tab after the first overlapping its left
  // neighbour by the overlap.
  static void placeTabs(qTabset* tabset, short bottomBar, short overlap);
  // A list box's rows from its top item inside its inset, each drawn by
  // the list itself or by renderListRow in the font and colours. The focus
  // shows on the current item always, or by the standard rule (only with
  // multiple selection or nothing selected, and on an empty list).
  void renderListRows(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update,
                      qFont* font, qColorSpec text, qColorSpec dimmed, qColorSpec background, bool focusOnCurrent);
};

// Draws a control from its own picture, which also gives it its size, and
// falls back on the standard look where a control has no picture.
class qStdImgTheme : public qStdTheme {
 public:
  qStdImgTheme() : qStdTheme(itStdImgTheme) {}

  void render(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
              qRect<short> const& update) override;
  void internalCalcLayout(qCtl* ctl) override;
  qCtl::ctlHit internalHitTest(qCtl* ctl, qPoint<short> const& point) override;
  void layoutDefault(qCtl* ctl) override;
  qCtl::ctlHit htestDefault(qCtl* ctl, qPoint<short> const& point) override;
  void renderDefault(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                     qRect<short> const& update) override;
  qCtl::ctlHit htestDlg(qDialog* dlg, qPoint<short> const& point) override;
  // Scroll bars, sliders and mini scrolls from their part pictures
  // (qThemeSlider.cpp); lists from their box picture (qThemeList.cpp).
  void layoutScroll(qScrollBar* bar) override;
  void renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  void layoutSlider(qSliderCtl* slider) override;
  void renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin,
                    qRect<short> const& update) override;
  void layoutMiniScroll(qMiniScroll* mini) override;
  void renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin,
                        qRect<short> const& update) override;
  void layoutList(qListCtl* list) override;
  void renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) override;
  // Text controls and popup menus from their picture (qThemeText.cpp,
  // qThemePopup.cpp).
  void layoutEdit(qEnhEditCtl* ctl) override;
  void renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                  qRect<short> const& update) override;
  void layoutPopupMenu(qPopup* popup) override;
  void renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                       qRect<short> const& update) override;  // A combo box with a picture takes the picture's size (qThemeCombo.cpp).
  void layoutCombo(qComboCtl* combo) override;
};

}  // namespace qSh
