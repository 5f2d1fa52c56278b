#pragma once
// Input the X server makes itself: clicks in one go, so that their times do
// not depend on how soon a busy machine runs the program that asks for
// them, and single keys by their own key codes.

// Presses and releases the pointer's button `count` times where the pointer
// is, all sent to the server in one request batch: it stamps them within a
// few milliseconds of each other, a double click however loaded the machine.
// False when the server or its test extension cannot be reached.
bool clickInOneGo(char const* display, unsigned button, int count);

// Presses or releases the key of that X name by its own key code (xdotool
// may press a key of the other hand to make a modifier). False when the
// server, its test extension or the key cannot be reached.
bool sendXKey(char const* display, char const* name, bool press);
