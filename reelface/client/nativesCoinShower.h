#pragma once
// The client natives of the coin shower: start one (67), move every coin by
// a step (68), land them all (69).

namespace reelfaceNS {

class ScriptRuntime;

namespace coinShowerNatives {

void start(ScriptRuntime& rt);  // 67
void step(ScriptRuntime& rt);   // 68
void land(ScriptRuntime& rt);   // 69

}  // namespace coinShowerNatives

}  // namespace reelfaceNS
