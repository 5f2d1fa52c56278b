#pragma once
// The theme generator: draws every entry of a composite theme archive
// (title rows, nine-piece frames, three-piece buttons, pictures by state,
// colour strips, close boxes, the client gradient, focus pieces, the
// parameter record and the fonts) from a small description, so that all
// controls share one look.
//
// The description, one setting per line; "#" starts a comment:
//
//   NAME VALUE...
//
// Colours are 0xAARRGGBB; a gradient is two colours, top then bottom.
//   window C            client area of dialogs
//   border C            dialog outline
//   title C C           active title bar gradient
//   titleInactive C C   inactive title bar gradient
//   titleText C C       title text, active and inactive
//   accent C            selection, focus ring, checked boxes
//   accentText C        marks drawn on the accent colour
//   text C              control text on the window
//   fieldText C         text in lists (fields write in their controls'
//                       own colour, black from a dialog definition, so
//                       the field colour is to be light)
//   dimText C           disabled text
//   button C C          push button gradient
//   buttonPressed C C   pressed push button gradient
//   buttonDisabled C C  disabled push button gradient
//   buttonBorder C      push button, box and field outline
//   field C             edit fields, lists and boxes
//   fieldDisabled C     disabled fields and boxes
//   track C             scroll and slider tracks
//   thumb C C           scroll and slider thumbs
//   shadow C            colour of the dialog's shadow (its alpha is the darkest)
//   closeBox C          close box face on the title bar
//   menu C              popup menu face
//   shadowSize N        width of the soft shadow around dialogs
//   frameRadius N       corner radius of dialogs
//   smallRadius N       corner radius of buttons, lists, menus and boxes
//   fieldRadius N       corner radius of edit fields (their frame's pieces
//                       are the text's margin, so it stays small)
//   titleHeight N       title bar height (normal style)
//   smallTitleHeight N  title bar height (small style)
//   buttonHeight N      height the button pieces are drawn at
//   boxSize N           check and radio box size
//   closeSize N         close box size (every close box picture)
//   arrowSize N         scroll bar thickness and arrow length
//   fontTitle F, fontControl F, fontSmall F   fonts: standard font numbers
//
// Every setting has a default, so an empty description gives the default
// look. Raises std::runtime_error("line N: ...") for a line it cannot read.

#include <stdexcept>
#include <string>

namespace themegen {

// A fault of the standard font archive rather than of the description.
struct fontArchiveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the archive drawn from the description; the fonts are taken from
// the standard font archive (a font it cannot give raises fontArchiveError).
void generate(std::string const& description, std::string const& standardFonts, std::string const& output);

}  // namespace themegen
