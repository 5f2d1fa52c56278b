#pragma once
// The art of the navigation panel and map that stand on every machine
// screen, in the casino look of the cabinets: dark wine velvet in a gold
// rim, lit buttons with an icon and a caption.
//
//   <data>/navpanela.sui  0 the closed tab, 1 the open drawer, 2-10 the
//        tab's icons disabled and 11-19 enabled (16: the sound-on mark),
//        20-32 / 33-45 / 46-58 / 59-71 the thirteen buttons disabled,
//        normal, hover and pressed, 72-81 the bankroll's digits, 82 '$',
//        83 ',' and 84 '.';
//   <data>/navmapa.sui    0 the map's plate, 1-6 / 7-12 / 13-18 its six
//        buttons normal, hover and pressed.
//
// Both are drawn once in design pixels for every art variant (the client
// places them by fixed positions), hence the letter 'a'.

#include <string>

namespace machineArt {

void writeNavigationArchives(std::string const& dataFolder);

}  // namespace machineArt
