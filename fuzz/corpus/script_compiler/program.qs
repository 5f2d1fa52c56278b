include "lib.qs";
const N = 4;
var total; var squares[N]; var title[] = "WIN";
function square(x) { return x * x; }
function main() {
  var i = 0;
  while (i < N) { squares[i] = square(i); total += squares[i] + helper(i); i += 1; if (i == 9) break; else continue; }
  if (total > 3 && !(total == 2) || title[0] == 'W') rtTrace(rtStrLength(title));
  var buf[16] = ""; rtFormat(buf, "%d", total); spawn square(&buf[2]);
  setMeterNumber(130, -total >> 1);
}
on (11, 32) main;
