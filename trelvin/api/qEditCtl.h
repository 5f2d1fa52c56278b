#pragma once
// The ready-made text controls on the text engine: the edit field, which
// presents the engine's attribute bits in an older encoding of its own, and
// the read-only, multi-line text display.

#include "qEnhEditCtl.h"

namespace qSh {

// Edit attribute bits: 0x01 right-aligned, 0x02 password, 0x04 upper case,
// 0x08 digits only, 0x10 read-only, 0x20 multi-line; the bits from 0x40 up
// are the engine's own. Centring has no edit bit.
class qEditCtl : public qEnhEditCtl {
 public:
  static constexpr uint32_t editRight = 0x01;
  static constexpr uint32_t editPassword = 0x02;
  static constexpr uint32_t editUpperCase = 0x04;
  static constexpr uint32_t editDigitsOnly = 0x08;
  static constexpr uint32_t editReadOnly = 0x10;
  static constexpr uint32_t editMultiLine = 0x20;

  qEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
           qColorSpec textColour, unsigned long attributes, qTheme* theme);
  qEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
           qColorSpec textColour, unsigned long attributes, qColorSpec background, qFont* font);

  // The engine bits 0x04 to 0x40 one place lower; bit 0x01 and the bits
  // from 0x40 up as they are (a multi-line field reports 0x20 and 0x40).
  uint32_t getAttrib() const override;
  // Each edit bit sets its engine bit.
  void setAttrib(uint32_t bits) override;
  // The low six bits are cleared as engine bits, untranslated (0x02 clears
  // centring, 0x04 the password bit); the bits from 0x40 up as they are.
  // Construction relies on this to re-encode the caller's word.
  void clearAttrib(uint32_t bits) override;
  // Reads the stored word as edit bits: clears the low six engine bits and
  // sets the word as it was through setAttrib.
  void ConvertAttribs();

 private:
  void reencode(unsigned long attributes);
};

// Read-only and multi-line whatever the attributes say; it keeps the
// engine's encoding.
class qTextCtl : public qEnhEditCtl {
 public:
  qTextCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
           qColorSpec textColour, unsigned long attributes, qTheme* theme);
  qTextCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
           qColorSpec textColour, unsigned long attributes, qColorSpec background, qFont* font);

 private:
  void makeDisplay(unsigned long attributes);
};

}  // namespace qSh
