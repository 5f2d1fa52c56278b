#pragma once
// The client natives that give a script framework pictures and layers:
// composite layers it creates and places, translucent wrappers, bitmaps it
// creates, copies, captures, fills and gives to screen objects, a
// picture's alpha plane (fill, save, restore, scale, recolour), sprite
// rotation and scaling, and fades of screen objects.

#include <cstdint>

namespace qSh {
class qLayer;
}

namespace reelfaceNS {

class ScriptRuntime;

// The layer a layer handle names (a composite layer, a translucent layer or
// a script sprite); null for 0 or any other handle.
qSh::qLayer* scriptLayer(uint32_t handle);
// Deletes a layer the script made, after the translucent layers wrapped
// round it have given it back its place.
void deleteScriptLayer(qSh::qLayer* layer);

// The longest side of a bitmap a script makes, and how many pixels the
// bitmaps a script made may hold together.
inline constexpr int kMaxScriptBitmapSide = 4096;
inline constexpr uint64_t kMaxScriptBitmapPixels = 16u << 20;

namespace layerNatives {

// Composite and translucent layers.
void createLayer(ScriptRuntime& rt);        // 114
void deleteLayer(ScriptRuntime& rt);        // 115
void moveIntoLayer(ScriptRuntime& rt);      // 127
void setLayerColour(ScriptRuntime& rt);     // 143
void showLayer(ScriptRuntime& rt);          // 118
void setLayerPriority(ScriptRuntime& rt);   // 187
void layerPosition(ScriptRuntime& rt);      // 128
void centreLayerOver(ScriptRuntime& rt);    // 142
void placeLayerBetween(ScriptRuntime& rt);  // 101, 116
void placeObjectBetween(ScriptRuntime& rt); // 119
void findChildLayer(ScriptRuntime& rt);     // 220
void wrapTranslucent(ScriptRuntime& rt);    // 193
void setTranslucency(ScriptRuntime& rt);    // 194
void deleteTranslucent(ScriptRuntime& rt);  // 195
// Bitmaps.
void copyBitmap(ScriptRuntime& rt);         // 177
void createBitmap(ScriptRuntime& rt);       // 178
void releaseBitmap(ScriptRuntime& rt);      // 179
void objectBitmap(ScriptRuntime& rt);       // 183
void redrawObject(ScriptRuntime& rt);       // 182
void giveBitmap(ScriptRuntime& rt);         // 180
void fillBitmap(ScriptRuntime& rt);         // 181
void captureUnder(ScriptRuntime& rt);       // 216
// Alpha.
void fillAlpha(ScriptRuntime& rt);          // 217
void restoreAlpha(ScriptRuntime& rt);       // 218
void scaleAlpha(ScriptRuntime& rt);         // 228
void recolour(ScriptRuntime& rt);           // 232
// Transforms.
void scaleObject(ScriptRuntime& rt);        // 225
void rotateObject(ScriptRuntime& rt);       // 226
void scaleRotateObject(ScriptRuntime& rt);  // 227
// Fades.
void fadeOut(ScriptRuntime& rt);            // 123
void fade(ScriptRuntime& rt);               // 140
void stopFade(ScriptRuntime& rt);           // 141

}  // namespace layerNatives

}  // namespace reelfaceNS
