#pragma once
// Clicks the X server makes in one go, so that their times do not depend on
// how soon a busy machine runs the program that asks for them.

// Presses and releases the pointer's button `count` times where the pointer
// is, all sent to the server in one request batch: it stamps them within a
// few milliseconds of each other, a double click however loaded the machine.
// False when the server or its test extension cannot be reached.
bool clickInOneGo(char const* display, unsigned button, int count);
