#pragma once
// The line pay tables of the video machines of groups 2 and 3, generated
// from a schedule of symbol kinds, pays, patterns and wilds. The row order
// is what decides the pay of a line that shows several combinations (the
// first matching row pays), so each table's order is part of its schedule.

#include <cstdint>
#include <span>

#include "videoLines.h"

namespace reelhostNS::video {

struct VideoPayTable {
  uint32_t model = 0;
  int which = 0;  // 0 the first table, 1 the second
  int scheduledRows = 0;  // the row count that the schedule promises
  LinePayTable table;
};

// Every generated table, in model order.
std::span<const VideoPayTable> videoPayTables();

// A model's first (which 0) or second table; empty rows when it has none.
LinePayTable videoPayTable(uint32_t model, int which = 0);

}  // namespace reelhostNS::video
