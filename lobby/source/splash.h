#pragma once
// The splash the lobby shows at start-up: the splash animation found in a
// Lobby folder, centred on the display above everything, until it has
// played seven seconds or the player clicks it or presses a key. The login
// follows when it goes.

#include <string>

#include "qLayer.h"

namespace qSh {
class qAnimStream2;
class qTimer;
}  // namespace qSh

namespace lobbyClientNS {

class splashScreen : public qSh::qCompLayer {
 public:
  static constexpr unsigned long kId = 197;
  static constexpr short kPriority = 25000;
  static constexpr uint32_t kShownMs = 7000;
  // The animation's file name as the Lobby folders hold it.
  static constexpr char kFileName[] = "kestovarSplashComp.QSA";

  // Plays the animation at `path` (native); a file that does not open
  // leaves an empty splash that goes at the next turn of the main loop.
  explicit splashScreen(std::string const& path);
  // Stops the animation; the login follows unless the program is quitting
  // or has already started it.
  ~splashScreen() override;
  bool handleMouse(qSh::qMouseEvent const& event) override;
  bool playing() const { return stream_ != nullptr; }

 private:
  class timer;
  qSh::qAnimStream2* stream_ = nullptr;
  qSh::qTimer* timer_ = nullptr;
};

}  // namespace lobbyClientNS
