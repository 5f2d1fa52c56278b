#include "orderlyStop.h"

#include <signal.h>
#include <unistd.h>

namespace orderlyStop {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t stopSignal = 0;

void endAsTheSignalWould(int) {
  ::signal(stopSignal, SIG_DFL);
  ::raise(stopSignal);
}

void takeSignal(int signal) {
  stopSignal = signal;
  // The next one ends the program at once.
  for (int ending : kEndingSignals) ::signal(ending, SIG_DFL);
  ::signal(SIGALRM, endAsTheSignalWould);
  ::alarm(kStopGraceSeconds);
}

}  // namespace

void takeEndingSignals() {
  struct sigaction taking {};
  taking.sa_handler = takeSignal;
  // Held back while one is taken: a second one then finds the default.
  sigemptyset(&taking.sa_mask);
  for (int ending : kEndingSignals) sigaddset(&taking.sa_mask, ending);
  for (int ending : kEndingSignals) ::sigaction(ending, &taking, nullptr);
}

bool asked() { return stopSignal != 0; }

}  // namespace orderlyStop
