// The edit field with its own attribute encoding, and the read-only text
// display.

#include "qEditCtl.h"

#include "qTheme.h"

namespace qSh {

namespace {
// Adapts one text engine to two controls: an edit field with its own numbering of the low
// attribute bits, and a multi-line, read-only display. The edit field keeps only the engine's word
// and translates as bits are set or read. Both kinds start with layout suspended, put their bits
// in place, then end construction with the caller's own word.
constexpr uint32_t kLowEditBits = 0x3F;
}  // namespace

qEditCtl::qEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   char const* text, qColorSpec textColour, unsigned long attributes, qTheme* theme)
    : qEnhEditCtl(ctEdit, id, parent, priority, bounds, text, textColour, attributes | attrLayoutSuspended, theme,
                  qColorSpec(0u), nullptr) {
  reencode(attributes);
}

qEditCtl::qEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   char const* text, qColorSpec textColour, unsigned long attributes, qColorSpec background,
                   qFont* font)
    : qEnhEditCtl(ctEdit, id, parent, priority, bounds, text, textColour, attributes | attrLayoutSuspended,
                  stdTheme, background, font) {
  reencode(attributes);
}

// The engine stored the caller's word as engine bits; it is read again as
// edit bits, then the control lays out unless the caller suspended it.
void qEditCtl::reencode(unsigned long attributes) {
  // The low bits still hold the untranslated word, so they go before the translated ones are set.
  clearAttrib(kLowEditBits);
  setAttrib(static_cast<uint32_t>(attributes));
  internalEndConstruction(attributes);
}

// Edit bit 0 is engine bit 0, and edit bits 1 to 5 come from engine bits 2 to 6: engine 0x05 reads
// as 0x03.
uint32_t qEditCtl::getAttrib() const {
  uint32_t engine = getTrueAttrib();
  return (engine & 0x01) | ((engine >> 1) & 0x3E) | (engine & ~kLowEditBits);
}

void qEditCtl::setAttrib(uint32_t bits) { qEnhEditCtl::setAttrib(ConvertEditAttributes(bits)); }

// Takes engine bits, unconverted; reencode and ConvertAttribs rely on this.
void qEditCtl::clearAttrib(uint32_t bits) { qEnhEditCtl::clearAttrib(bits); }

// The word is saved before the clear wipes its low bits. A second call would convert the result
// again.
void qEditCtl::ConvertAttribs() {
  uint32_t word = getTrueAttrib();
  clearAttrib(kLowEditBits);
  setAttrib(word);
}

qTextCtl::qTextCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   char const* text, qColorSpec textColour, unsigned long attributes, qTheme* theme)
    : qEnhEditCtl(ctText, id, parent, priority, bounds, text, textColour, attributes | attrLayoutSuspended, theme,
                  qColorSpec(0u), nullptr) {
  makeDisplay(attributes);
}

qTextCtl::qTextCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   char const* text, qColorSpec textColour, unsigned long attributes, qColorSpec background,
                   qFont* font)
    : qEnhEditCtl(ctText, id, parent, priority, bounds, text, textColour, attributes | attrLayoutSuspended,
                  stdTheme, background, font) {
  makeDisplay(attributes);
}

void qTextCtl::makeDisplay(unsigned long attributes) {
  // Set before construction ends, so that a layout done there already sees them.
  qEnhEditCtl::setAttrib(attrMultiLine | attrReadOnly);
  internalEndConstruction(attributes);
}

}  // namespace qSh
