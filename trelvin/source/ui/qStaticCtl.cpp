// Static controls, user controls and the placeholder of a user control.

#include "qStaticCtl.h"

#include "qApp.h"
#include "qTheme.h"

namespace qSh {

namespace {
// Builds text, picture and user controls on top of qCtl, the static ones with layout held back by
// kSuspended until their internal type is set, and lets the placeholder for a user control trace
// its id in place of drawing.
constexpr unsigned long kSuspended = qCtl::attrLayoutSuspended;
}

qStaticCtl::qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       char const* caption, unsigned long attributes, qTheme* theme)
    : qCtl(ctStatic, 0, id, parent, priority, bounds, caption, attributes | kSuspended, theme, nullptr,
           0u, nullptr) {
  // The base was built with kSuspended added, so the type is in place before layout may run;
  // internalEndConstruction then gets the caller's own attributes.
  setInternalType(itStaticCtl);
  internalEndConstruction(attributes);
}

qStaticCtl::qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       char const* caption, unsigned long attributes, qColorSpec color, qFont* font)
    : qCtl(ctStatic, 0, id, parent, priority, bounds, caption, attributes | kSuspended, stdTheme,
           nullptr, color, font) {
  setInternalType(itStaticCtl);
  internalEndConstruction(attributes);
}

// The picture variant has an empty caption and uses stdImgTheme, which sizes a control to its
// picture.
qStaticCtl::qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       unsigned long attributes, qBitmap& picture)
    : qCtl(ctStatic, 0, id, parent, priority, bounds, "", attributes | kSuspended, stdImgTheme,
           &picture, 0u, nullptr) {
  setInternalType(itStaticCtl);
  internalEndConstruction(attributes);
}

qUserCtl::qUserCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   char const* text, unsigned long attributes, qColorSpec color, qFont* font)
    : qCtl(ctUser, 0, id, parent, priority, bounds, text, attributes, stdTheme, nullptr, color, font) {
  setInternalType(itUserCtl);
}

bool qDummyUserCtl::render(qBitmap&, qPoint<short> const&, qRect<short> const&) {
  qApp::qTrace(0, "User Control %lu not instantiated!", getId());
  // True tells the theme's render that the control is dealt with, so no standard drawing follows.
  return true;
}

}  // namespace qSh
