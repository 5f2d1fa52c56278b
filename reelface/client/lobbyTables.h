#pragma once
// The machine lobby's walk: seven stops of machine cabinets. The client
// builds its buttons from these tables and the lobby art generator
// (tools/slotsui) draws the cabinets where they stand.

#include <array>
#include <cstdint>

namespace reelfaceNS::lobbyTables {

inline constexpr int kStopCount = 7;
inline constexpr std::array<int, kStopCount> kMachinesPerStop = {4, 4, 4, 4, 4, 3, 3};
inline constexpr int kCabinetCount = 26;

struct LobbyMachine {
  int previewSegment;
  uint16_t machineId;
  int occurrence;  // which of a machine's cabinets this is
  int16_t left, top;  // game-area position of the cabinet
};

inline constexpr std::array<LobbyMachine, kCabinetCount> kLobbyMachines = {{
    {14, 8119, 0, 36, 36},  {12, 8118, 0, 240, 46}, {13, 8120, 0, 405, 59}, {17, 8112, 0, 542, 70},
    {16, 8114, 0, 48, 23},  {11, 8117, 0, 180, 33}, {11, 8117, 1, 272, 36}, {11, 8117, 2, 373, 37},
    {20, 8116, 0, 84, 80},  {18, 8111, 0, 181, 73}, {19, 8115, 0, 305, 56}, {17, 8112, 1, 481, 35},
    {9, 8103, 0, 138, 101}, {10, 8109, 0, 197, 92}, {8, 8108, 0, 275, 80},  {7, 8107, 0, 386, 62},
    {2, 8110, 0, 101, 95},  {3, 8102, 0, 186, 88},  {5, 8105, 0, 293, 78},  {6, 8106, 0, 453, 63},
    {15, 8113, 0, 183, 174}, {16, 8114, 1, 315, 145}, {15, 8113, 1, 484, 90},
    {1, 8101, 0, 91, 99},   {4, 8104, 0, 245, 92},  {20, 8116, 1, 400, 60},
}};

// The global index of a stop's first cabinet.
constexpr int firstCabinetOf(int stop) {
  int first = 0;
  for (int s = 0; s < stop && s < kStopCount; ++s) first += kMachinesPerStop[s];
  return first;
}

// The stop where the machine's cabinet of that occurrence stands; 0 when none.
constexpr int stopOfMachine(uint16_t machineId, int occurrence) {
  for (int stop = 0; stop < kStopCount; ++stop)
    for (int i = 0; i < kMachinesPerStop[size_t(stop)]; ++i) {
      LobbyMachine const& row = kLobbyMachines[size_t(firstCabinetOf(stop) + i)];
      if (row.machineId == machineId && row.occurrence == occurrence) return stop;
    }
  return 0;
}

// The pictures of VantrelSlots/UI_Stops.sui: stop s is item s, and cabinet
// g (global index) is drawn lit, pressed and at rest at these items plus g.
inline constexpr int kHoverCabinetPictures = 7, kPressedCabinetPictures = 33, kCabinetPictures = 59;

// The fixed offset of the game area: every stop picture, cabinet and
// stream of the lobby is moved by it.
inline constexpr int16_t kGameAreaX = 40, kGameAreaY = 10;
// The stop pictures' size, which the walk animation shares.
inline constexpr int16_t kStopWidth = 720, kStopHeight = 470;

// Preview segments of the machine dialog's art animation by machine id.
struct ArtRow {
  uint16_t machineId;
  int segment;
};
inline constexpr std::array<ArtRow, 20> kArtTable = {{
    {8101, 1},  {8110, 2},  {8102, 3},  {8104, 4},  {8105, 5},  {8106, 6},  {8107, 7},
    {8108, 8},  {8103, 9},  {8109, 10}, {8117, 11}, {8118, 12}, {8120, 13}, {8119, 14},
    {8113, 15}, {8114, 16}, {8112, 17}, {8111, 18}, {8115, 19}, {8116, 20},
}};
// The art shown for every other machine, and its leave animation.
inline constexpr int kHouseArt = 42, kHouseArtLeave = 41;

}  // namespace reelfaceNS::lobbyTables
