#pragma once
// An operator's SIGTERM or SIGINT is an orderly stop: the program notices
// it between two steps of its work, ends what it runs as it would at its
// normal end, and so keeps what that saves. A second signal, or a stop
// that has not ended the program kStopGraceSeconds after the first, ends
// it as the signal would have.

namespace orderlyStop {

constexpr unsigned kStopGraceSeconds = 10;

// Takes SIGTERM and SIGINT from now on.
void takeEndingSignals();
// Whether one of them came.
bool asked();

}  // namespace orderlyStop
