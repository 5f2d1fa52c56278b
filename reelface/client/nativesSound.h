#pragma once
// The sound, animation stream and movie natives: sounds of the machine's
// archives (once, looping, or with the run waiting for them), WAV streams,
// sound sequences of a head, a repeated body and a tail, animation streams
// with sounds cued to their frames, and the movie natives, which report
// that this platform has no movie player.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "clientNatives.h"

namespace qSh {
class qSndPlayParms;
}

namespace reelfaceNS {

// Plays a sound item of an archive (0 when the archive, the item or the
// output is missing): the reels' spin and stop sounds and the natives' sounds.
int32_t playArchiveSound(int suitcaseId, int index, bool loop, qSh::qSndPlayParms const& parms);
// Loads a sound item once, so that its archive stands in the cache before
// the reels first play it; an archive or item that does not load is passed over.
void preloadArchiveSound(int suitcaseId, int index);

// Frame sounds: sound items cued to frames (column, row) of an animation
// stream, read from the text of the stream's archive's last item.
struct FrameSoundCue {
  int16_t column;
  int32_t soundId;
};
using FrameSoundCues = std::map<int16_t, std::vector<FrameSoundCue>>;  // by frame row
// Groups of numbers: a sound item id, (column, row) pairs, then 99999;
// 99999 as a sound id, or a coordinate above 32767, ends the text.
FrameSoundCues parseFrameSoundCues(std::string_view text);

namespace soundNatives {
void playSound(ScriptRuntime&);          // 88
void playSoundFromArray(ScriptRuntime&); // 35
void soundDuration(ScriptRuntime&);      // 4
void openSoundStream(ScriptRuntime&);    // 120
void playSoundStream(ScriptRuntime&);    // 121
void closeSoundStream(ScriptRuntime&);   // 122
void isSoundPlaying(ScriptRuntime&);     // 219
void stopSound(ScriptRuntime&);          // 137
void stopAllSounds(ScriptRuntime&);      // 89
void setSoundParms(ScriptRuntime&);      // 224
void makeSoundSequence(ScriptRuntime&);  // 151
void startSoundSequence(ScriptRuntime&); // 152
void endSoundLoop(ScriptRuntime&);       // 153
void freeSoundSequence(ScriptRuntime&);  // 154
void openAnimStream(ScriptRuntime&);     // 93
void findAnimStream(ScriptRuntime&);     // 208
void closeAnimStream(ScriptRuntime&);    // 94
void attachFrameSounds(ScriptRuntime&);  // 150
void startStream(ScriptRuntime&);        // 95
void stopStream(ScriptRuntime&);         // 136
void runStream(ScriptRuntime&);          // 96
void advanceStream(ScriptRuntime&);      // 98
void seekStream(ScriptRuntime&);         // 135
void streamFrameCount(ScriptRuntime&);   // 99
void streamFrame(ScriptRuntime&);        // 100
void streamSplit(ScriptRuntime&);        // 131
void streamSetGrid(ScriptRuntime&);      // 146
void streamGrid(ScriptRuntime&);         // 147
void streamMoveObjects(ScriptRuntime&);  // 149
void streamScale(ScriptRuntime&);        // 221
void moveLayer(ScriptRuntime&);          // 97, 192
void moviePlayerPresent(ScriptRuntime&); // 117
void openMovie(ScriptRuntime&);          // 104
void movieWithoutResult(ScriptRuntime&); // 105, 106, 108, 110
void movieQuery(ScriptRuntime&);         // 107, 109, 111, 112, 113
}  // namespace soundNatives

// Puts the natives of this family into their slots of the table.
constexpr void addSoundNatives(std::array<ClientNativeFn, kClientNativeSlots>& table) {
  using namespace soundNatives;
  table[4] = soundDuration;
  table[35] = playSoundFromArray;
  table[88] = playSound;
  table[89] = stopAllSounds;
  table[93] = openAnimStream;
  table[94] = closeAnimStream;
  table[95] = startStream;
  table[96] = runStream;
  table[97] = moveLayer;
  table[98] = advanceStream;
  table[99] = streamFrameCount;
  table[100] = streamFrame;
  table[104] = openMovie;
  for (uint32_t index : {105u, 106u, 108u, 110u}) table[index] = movieWithoutResult;
  for (uint32_t index : {107u, 109u, 111u, 112u, 113u}) table[index] = movieQuery;
  table[117] = moviePlayerPresent;
  table[120] = openSoundStream;
  table[121] = playSoundStream;
  table[122] = closeSoundStream;
  table[131] = streamSplit;
  table[135] = seekStream;
  table[136] = stopStream;
  table[137] = stopSound;
  table[146] = streamSetGrid;
  table[147] = streamGrid;
  table[149] = streamMoveObjects;
  table[150] = attachFrameSounds;
  table[151] = makeSoundSequence;
  table[152] = startSoundSequence;
  table[153] = endSoundLoop;
  table[154] = freeSoundSequence;
  table[192] = moveLayer;
  table[208] = findAnimStream;
  table[219] = isSoundPlaying;
  table[221] = streamScale;
  table[224] = setSoundParms;
}

}  // namespace reelfaceNS
