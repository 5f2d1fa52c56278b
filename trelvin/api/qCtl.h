#pragma once
// The control base: a composite layer that the display routes input to,
// with a kind (0 is a dialog), attribute bits and a selected state, and the
// standard themes that controls fall back on. The concrete controls build
// on it.

#include <cstdint>

#include "qLayer.h"
#include "qTheme.h"

namespace qSh {

class qDialog;

class qCtl : public qCompLayer {
 public:
  enum ctlKind : int32_t { ckDialog = 0, ckControl = 1, ckPopup = 2 };
  // An active dialog with this bit stays active when the user clicks or
  // focuses elsewhere.
  static constexpr uint32_t kAttribKeepActive = 0x2;

  static qStdTheme* stdTheme;
  static qStdImgTheme* stdImgTheme;

  qCtl(unsigned long id, qRect<short> const& rect, ctlKind kind);

  layerType getType() const override { return ltControl; }
  ctlKind getCtlKind() const { return kind_; }
  virtual uint32_t getAttrib() const { return attrib_; }
  void setAttrib(uint32_t attrib) { attrib_ = attrib; }
  // Marks the control dirty when the state changes.
  virtual void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // The dialog the control lies in, or null.
  virtual qDialog* getDlg() const;

 private:
  ctlKind kind_;
  uint32_t attrib_ = 0;
  bool selected_ = false;
};

class qDialog : public qCtl {
 public:
  qDialog(unsigned long id, qRect<short> const& rect);
  ~qDialog() override;

  layerType getType() const override { return ltDialog; }
  qDialog* getDlg() const override { return const_cast<qDialog*>(this); }
  // The layer is the dialog or lies inside it.
  bool internalContains(qLayer const* layer) const;

  static qDialog* activeDlg;
  static qDialog* getActive() { return activeDlg; }
  // Deselects the previous active dialog (unless it asked to stay and the
  // new one did not) and selects the new one.
  static void setActive(qDialog* dialog);
};

}  // namespace qSh
