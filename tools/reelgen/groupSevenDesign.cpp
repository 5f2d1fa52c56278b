#include "groupSevenDesign.h"

#include <cstdio>

#include "freeSpinsAheadDesign.h"
#include "miniGamesDesign.h"
#include "groupSevenStrips.h"
#include "prizeLineDesign.h"

namespace reelgen {

using namespace groupSeven;

namespace {

void writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("cannot write " + path);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

std::string prizeLineData(const PrizeLineDesign& d) {
  std::string text =
      "namespace reelhostNS::prizeLine {\n\nnamespace {\n\n" + stripTable("kSetZero", d.sets[0], 48) + "\n" +
      stripTable("kSetOne", d.sets[1], 50) +
      "\nconst uint32_t kSetZeroLengths[] = {48, 48, 48, 45};\n"
      "const uint32_t kSetOneLengths[] = {50, 50, 50, 50};\n\n}  // namespace\n\n"
      "const ReelSet kReelSets[kReelSetCount] = {{kSetZero, kSetZeroLengths, 48}, {kSetOne, kSetOneLengths, 50}};\n\n" +
      maskTable("kPresetRows", d.presets, 4) + "\n}  // namespace reelhostNS::prizeLine\n";
  return text;
}

std::string freeSpinsAheadData(const FreeSpinsAheadDesign& d) {
  return "namespace reelhostNS::freeSpinsAhead {\n\n" + stripTable("kBaseStrips", d.base, 48) + "\n" +
         stripTable("kFreeSpinStrips", d.freeSpins, 48) + "\n" + maskTable("kPresetRows", d.presets, 5) +
         "\n}  // namespace reelhostNS::freeSpinsAhead\n";
}

std::string miniGamesData(const MiniGamesDesign& d) {
  std::string text = "namespace reelhostNS::miniGames {\n\n" + stripTable("kMainStrips", d.main, 48) + "\n" +
                     maskTable("kPresetRows", d.presets, 5) + "\nconst MiniReelStop kMiniReels[][kMiniStops] = {\n";
  char buf[48];
  for (const auto& reel : d.miniReels) {
    text += "    {";
    for (size_t i = 0; i < reel.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s{0x%X, %u, %u}", i == 0 ? "" : i % 5 == 0 ? ",\n     " : ", ", reel[i].symbolBits,
                    reel[i].weight, reel[i].cumulativeWeight);
      text += buf;
    }
    text += "},\n";
  }
  return text + "};\n\n}  // namespace reelhostNS::miniGames\n";
}

}  // namespace

void designGroupSeven(const std::string& output, const std::string& checkedIn) {
  std::printf("group 7\n");
  MiniGamesDesign miniGames = designMiniGames();
  FreeSpinsAheadDesign freeSpinsAhead = designFreeSpinsAhead(checkedIn);
  PrizeLineDesign prizeLine = designPrizeLine();
  writeText(output + "/group7/groupSevenData.cpp",
            "// Written by reelgen from tools/reelgen/groupSevenDesign.cpp: do not edit.\n\n"
            "#include \"freeSpinsAheadTables.h\"\n#include \"miniGamesTables.h\"\n#include \"prizeLineTables.h\"\n\n" +
                miniGamesData(miniGames) + "\n" + freeSpinsAheadData(freeSpinsAhead) + "\n" + prizeLineData(prizeLine));
  writeText(output + "/group7/returns.txt",
            "Group 7: return to player per credit bet and hit rate, one credit per line (every\n"
            "pay scales with the bet per line); exact sums over every stop combination.\n"
            "model  set  lines  return   hit rate\n" +
                prizeLine.returnRows +
                "\nModel 7002: the base spin exact, the free-spin runs (which every record drawn\n"
                "with three free-spin scatters starts) simulated from triggering windows;\n"
                "99 % interval of the return; hit rate from 200000 seeded windows.\n"
                "model  lines  return   hit rate  99% interval  runs\n" +
                freeSpinsAhead.returnRows +
                "\nModel 7001: the return exact (lines and mini games); below the maximum total bet\n"
                "every mini game's first row is paid; at the maximum of 100 the first row wins the\n"
                "game's meter instead, counted at its limit (the most a client can make it). Hit\n"
                "rate from 400000 seeded windows, the mini games' chances exact.\n"
                "model  lines  return   hit rate\n" +
                miniGames.returnRows);
}

}  // namespace reelgen
