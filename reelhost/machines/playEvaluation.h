#pragma once
// The evaluation of one play from its spin records, apart from money: the
// bet's words in the evaluation context, the first record evaluated by the
// model, and the spins that follow it on the queue (the free-spin runs the
// play itself plays). The game server runs it to pay a play, and the game
// client runs the same code on the records it has been sent to show the
// win the server pays.

#include <cstdint>
#include <functional>

#include "SlotsMachine.h"
#include "playRules.h"

namespace reelhostNS {

// The context fields of a checked bet. Client words that would choose a
// free play, a multiplier or a win bonus are not copied: the play sets the
// free-spin word itself when the player has earned a free spin.
void applyBet(EvaluationContext& context, Bet const& bet, PlayWords const& words);

// Clears what an evaluation reports, before the first record.
void startEvaluation(EvaluationContext& context, bool practicePlay);

// Takes the next record of the queue; false when there is none.
using NextSpinRecord = std::function<bool(SpinRecord&)>;

struct FollowingSpins {
  uint32_t win = 0;      // the play's whole win in credits
  bool played = false;   // free spins or respins were played
};

// The spins that the evaluation of `record` (already in the context, with
// `win` its win) starts: model 2014's run of ten, a model's own free-spin
// run, the drawn free spins of group 7 and the video models' extra spins.
// `record` ends as the last record taken. The context reports the strips
// and held reels of every record the play took (recordStrips).
FollowingSpins playFollowingSpins(SlotsMachine& machine, SpinRecord& record, uint32_t win,
                                  NextSpinRecord const& nextRecord);

}  // namespace reelhostNS
