#pragma once
// The lit push button of the game client's dialogs, drawn on the art
// tools' shared canvas (tools/common/canvas.h).

#include <cairo.h>

#include <string>

#include "canvas.h"

namespace slotsui {

// A lit push button of the dialogs: a rounded gold-rimmed plate with its
// caption; hover glows, pressed is darker.
// A disabled button is drawn in greys, its caption faint.
enum class ButtonLook { normal, hover, pressed, disabled };
void drawButton(cairo_t* cr, int width, int height, std::string const& caption, uint32_t face, ButtonLook look);

}  // namespace slotsui
