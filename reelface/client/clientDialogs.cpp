/*
 * Holds what the client's dialogs share: one DialogSlots record of the open boxes, the casino
 * picture behind them, and helpers for settings, sound, archives, text and hover buttons.
 * closeClientDialogs deletes what the record points at before resetting it. showLobbyBackground
 * composes the picture for the current stop and display size and keeps it in a sprite until either
 * changes or deleteLobbyBackground runs. Bitmaps are counted: a loader or creator hands over one
 * use, which its caller releases or passes on.
 */
#include <utility>

#include "clientDialogs.h"

#include <algorithm>
#include <memory>

#include "aboutDialogs.h"
#include "clientFiles.h"
#include "clientState.h"
#include "lobbyTables.h"
#include "machineDialog.h"
#include "machineLobby.h"
#include "messageDialogs.h"
#include "navPanel.h"
#include "optionsDialog.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qPopup.h"
#include "qIniFile.h"
#include "qSound.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "slotClient.h"
#include "socialDialogs.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr unsigned long kBackgroundTag = fourCharTag("BACK");
constexpr short kBackgroundPriority = 31013;

DialogSlots& slots() {
  static DialogSlots s;
  return s;
}

// The stop of the walk the game's boxes stand over: where the walk is or
// the player last stood in it, else the stop of the player's machine.
int walkStopShown() {
  DialogSlots const& s = slots();
  if (s.lobby) return s.lobby->currentStop();
  // A remembered stop outside 0 to kStopCount - 1 falls through to the stop of the player's
  // machine, where a negative occurrence counts as 0.
  if (s.walkStop >= 0 && s.walkStop < lobbyTables::kStopCount) return s.walkStop;
  return lobbyTables::stopOfMachine(clientModule().player.lastMachineId, std::max(s.lobbyOccurrence, 0));
}

// The casino's frame and control bar with the walk's stop and its cabinets
// in the game area; the frame alone when the walk's pictures are missing.
qSh::qBitmap* backgroundPicture(int stop) {
  using namespace lobbyTables;
  std::unique_ptr<qSh::qSuitCase> frameArchive(openDataArchive("VantrelSlots/Vantrel_UIBG.sui"));
  qSh::qBitmap* frame = frameArchive ? loadDialogPicture(*frameArchive, 0) : nullptr;
  std::unique_ptr<qSh::qSuitCase> stops(openDataArchive("VantrelSlots/UI_Stops.sui"));
  if (!frame || !stops) return frame;
  qSh::qBitmap* picture = qSh::qBitmap::create(*frame, true);
  frame->release();
  if (!picture) return nullptr;
  // Coordinates are relative to the game area, and a part that does not load is left out while the
  // rest is still drawn.
  auto place = [&](int item, int x, int y) {
    if (qSh::qBitmap* part = loadDialogPicture(*stops, item)) {
      picture->copyFrom(*part, {0, 0}, {short(x + kGameAreaX), short(y + kGameAreaY)}, part->getSize());
      part->release();
    }
  };
  place(stop, 0, 0);
  // Cabinets are numbered through all stops: with a first cabinet of 6 and 4 machines at the stop,
  // g runs from 6 to 9 and indexes both pictures and positions. They go over the stop's picture,
  // which is why that is placed first.
  for (int g = firstCabinetOf(stop); g < firstCabinetOf(stop) + kMachinesPerStop[size_t(stop)]; ++g)
    place(kCabinetPictures + g, kLobbyMachines[size_t(g)].left, kLobbyMachines[size_t(g)].top);
  return picture;
}

// The casino picture is made for 800 x 600; on a larger display the
// backdrop that lies beside a machine fills the rest, so that nothing of
// the machine's screen shows round the dialogs.
qSh::qBitmap* coverPort(qSh::qBitmap* picture, qSh::qSize<short> port) {
  // Takes over the caller's use of the picture and returns a bitmap with one use, either the same
  // one or the covering one. An 800 x 600 picture on a 1280 x 720 display gives a 1280 x 720 cover
  // with the picture at (240, 60); a display no larger in either direction returns it unchanged.
  qSh::qSize<short> size = picture->getSize();
  qSh::qSize<short> cover(std::max(size.width(), port.width()), std::max(size.height(), port.height()));
  if (cover == size) return picture;
  qSh::qBitmap* covering = qSh::qBitmap::create(cover, qSh::qColorSpec(0xff000000), qSh::qBitmap::pf16Bit, nullptr);
  if (!covering) return picture;
  if (qSh::qBitmap* tile = NavPanel::backdropTile()) {
    covering->tileCopy(*tile, qSh::qRect<short>(cover), {0, 0});
    tile->release();
  }
  qSh::qPoint<short> centre(short((cover.width() - size.width()) / 2), short((cover.height() - size.height()) / 2));
  covering->copyFrom(*picture, {0, 0}, centre, size);
  picture->release();
  return covering;
}

void centreBackground() {
  qSh::qSprite* background = slots().background;
  qSh::qDisplay* display = qSh::qApp::display;
  if (!background || !display) return;
  qSh::qRect<short> port = display->getPortRect();
  qSh::qSize<short> size = background->getSize();
  background->setPosition({short((port.width() - size.width()) / 2), short((port.height() - size.height()) / 2)});
}

}  // namespace

DialogSlots& dialogSlots() { return slots(); }

void closeClientDialogs() {
  DialogSlots& s = slots();
  delete openButtonDialog();
  delete s.popupMenu;
  delete s.message;
  delete s.warning;
  delete s.magnifier;
  delete s.chat;
  delete s.topTen;
  showAboutBox(false);
  delete s.options;
  delete s.machine;
  delete s.lobby;
  deleteLobbyBackground();
  int occurrence = s.lobbyOccurrence;
  unsigned long chatItems = s.chatItemCounter;
  // The reset must follow the deletes, or the pointers would be lost with their dialogs still
  // open. The occurrence and the chat counter are carried across it; walkStopShown still needs the
  // occurrence to pick a stop.
  s = DialogSlots{};
  s.lobbyOccurrence = occurrence;
  s.chatItemCounter = chatItems;
}

void relayoutClientDialogs() {
  DialogSlots& s = slots();
  if (s.lobby) s.lobby->anchorToDisplay(0, true);
  if (s.machine) s.machine->anchorToDisplay(0, true);
  if (s.options) s.options->anchorToDisplay(0, true);
  // A changed display size no longer matches backgroundPort, so this rebuilds the picture. The
  // centring below is still needed for when it returns early and keeps the old one.
  if (s.background) showLobbyBackground();
  centreBackground();
}

void machineScreenShown() {
  DialogSlots& s = slots();
  if (!s.lobby && !s.machine && !s.options) deleteLobbyBackground();
}

void noteDialogOpened() {
  delete slots().topTen;
  ++slots().openCount;
  gameInfo const* info = currentGameInfo();
  if (info && info->showHelpAlt) info->showHelpAlt(false, nullptr, 0);
  showAboutBox(false);
}

// Must pair one to one with noteDialogOpened: the count has no floor and would stay wrong until
// closeClientDialogs resets it.
void noteDialogClosed() { --slots().openCount; }

void showGameHelp(int topic) {
  gameInfo const* info = currentGameInfo();
  if (!clientModule().client || !info || !info->showHelpAlt) return;
  std::string path;
  try {
    // Opened only to learn where the file system finds the help archive; it is closed again at the
    // end of the block, before the game is given the path. If it cannot be opened, no help shows.
    qSh::qInputFile file("helpa.sui");
    path = qSh::qApp::fileSystem->toNativePath(file.getFullPath());
  } catch (qSh::qError const&) {
    return;
  }
  info->showHelpAlt(true, path.c_str(), topic);
}

void showLobbyBackground() {
  DialogSlots& s = slots();
  if (!qSh::qApp::display) return;
  int stop = walkStopShown();
  qSh::qSize<short> port = qSh::qApp::display->getPortRect().getSize();
  // Composing means opening archives and copying pictures, so an unchanged stop and size keep the
  // sprite as it is.
  if (s.background && s.backgroundStop == stop && s.backgroundPort == port) return;
  qSh::qBitmap* picture = backgroundPicture(stop);
  // On failure an earlier background stays up with its recorded stop and size, so the next call
  // tries again.
  if (!picture) return;
  picture = coverPort(picture, port);
  if (s.background) {
    s.background->setBitmap(picture);
  } else {
    s.background = new qSh::qSprite(kBackgroundTag, picture);
    s.background->setPriority(kBackgroundPriority);
    s.background->setParent(qSh::qApp::display);
  }
  picture->release();
  s.backgroundStop = stop;
  s.backgroundPort = port;
  centreBackground();
  s.background->setVisible(true);
}

void deleteLobbyBackground() {
  delete std::exchange(slots().background, nullptr);
  slots().backgroundStop = -1;
  slots().backgroundPort = {};
}

// The game module's name is the section, so modules keep separate values under the same key.
// Without a client or its settings the default comes back, and setPrefInt then drops the write
// silently.
int getPrefInt(char const* key, int defaultValue) {
  CSlotClient* client = clientModule().client;
  return client && client->prefs() ? client->prefs()->getInt(gameModuleName().c_str(), key, defaultValue)
                                   : defaultValue;
}

void setPrefInt(char const* key, int value) {
  CSlotClient* client = clientModule().client;
  if (client && client->prefs()) client->prefs()->setInt(gameModuleName().c_str(), key, value);
}

bool soundOutput() { return qSh::qApp::sound && (qSh::qApp::sound->soundCaps() & qSh::qSoundMgr::scOutput); }

bool soundsOn() { return soundOutput() && !qSh::qApp::sound->soundDisabled(); }

// A machine's cabinet covers its whole screen; a smaller first picture is
// not one to show. Art that has it brings the cabinet with its reels at
// rest as well, which shows the machine better than empty reel windows.
qSh::qBitmap* machineArtPreview(std::string const& group, std::string const& code, short width) {
  constexpr int kCabinetPicture = 0, kReelsAtRestPicture = 200;
  constexpr short kSmallestScreenWidth = 640;
  // The order is the preference: the first file with a usable picture wins, and a failure moves on
  // to the next one.
  for (char letter : {'8', '6', '1'}) for (std::string const& file : machineArtFiles(group, code, letter)) {
    try {
      qSh::qSuitCase archive(file.c_str());
      bool atRest = archive.getCount() > kReelsAtRestPicture;
      qSh::qBitmap* cabinet = loadDialogPicture(archive, atRest ? kReelsAtRestPicture : kCabinetPicture);
      if (!cabinet) continue;
      qSh::qSize<short> size = cabinet->getSize();
      if (size.width() < kSmallestScreenWidth) {
        cabinet->release();
        continue;
      }
      // Keeps the proportions: an 800 x 600 cabinet asked for at width 200 becomes 150 high.
      short height = short(int(size.height()) * width / std::max<short>(1, size.width()));
      qSh::qBitmap* preview = qSh::qBitmap::create(*cabinet, qSh::qRect<short>(0, 0, width, height), 2);
      cabinet->release();
      if (preview) return preview;
    } catch (qSh::qError const&) {
      // A damaged archive: the next variant may serve.
    }
  }
  return nullptr;
}

qSh::qBitmap* loadDialogPicture(qSh::qSuitCase& archive, int item) { return loadSuitcasePicture(archive, item, false); }

qSh::qSuitCase* openDataArchive(char const* relative) {
  // The caller owns the result. Null covers both a file not found and one that does not open.
  std::string path = findDataFile(relative);
  if (path.empty()) return nullptr;
  try {
    return new qSh::qSuitCase(path.c_str());
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

qSh::qAnimStream2* openDataAnimation(char const* relative, qSh::qCompLayer* parent, unsigned long id, short priority) {
  std::string path = findDataFile(relative);
  if (path.empty()) return nullptr;
  try {
    return new qSh::qAnimStream2(path.c_str(), parent, id, priority, false);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

void drawRowText(qSh::qBitmap& target, char const* text, qSh::qRect<short> const& rect, uint32_t ink, qSh::qFont* font) {
  target.pushFont(font);
  target.setTextColor(qSh::qColorSpec(ink));
  // The first textOut measures into this copy and the second draws. In a row at top 100 and 30
  // high, text 14 high starts at 108 and the line is cut to 22, so its bottom stays at 130.
  qSh::qRect<short> measured = rect;
  target.textOut(text, measured, qSh::qBitmap::justLeft, true, 0);
  short top = short(rect.top() + (rect.height() - measured.height()) / 2);
  qSh::qRect<short> line(rect.left(), top, rect.width(), short(rect.height() - (top - rect.top())));
  target.textOut(text, line, qSh::qBitmap::justLeft, false, 0);
  target.popFont();
}

void playSegment(qSh::qAnimStream2& stream, int segment) {
  // Segments count from 0 here but from 1 in the stream, so segment 0 selects split 1. The stream
  // must be stopped and rewound before it runs.
  stream.stop();
  stream.setCurSplit(1, segment + 1);
  stream.seekFrame(1);
  stream.run();
}

// ---------------------------------------------------------------- hover buttons

VantrelHoverPushButton::VantrelHoverPushButton(unsigned long id, qSh::qCompLayer* parent, short priority,
                                               qSh::qRect<short> const& bounds, char const* caption,
                                               unsigned long attributes, qSh::qTheme* theme,
                                               qSh::qAnimStream2* preview, int previewSegment,
                                               qSh::qBitmap* normalSecond, qSh::qBitmap* hoverSecond)
    : qSh::qPushButton(id, parent, priority, bounds, caption, attributes, theme),
      preview_(preview),
      segment_(previewSegment),
      normalSecond_(normalSecond),
      hoverSecond_(hoverSecond) {
  // The pictures are held by use counts; the preview stream is only borrowed and the destructor
  // leaves it alone.
  if (normalSecond_) normalSecond_->use();
  if (hoverSecond_) hoverSecond_->use();
  ++liveCount;
}

VantrelHoverPushButton::~VantrelHoverPushButton() {
  if (normalSecond_) normalSecond_->release();
  if (hoverSecond_) hoverSecond_->release();
  // The last button to go clears the flag, so that buttons made later do not start out in a hover
  // that nobody holds.
  if (--liveCount < 1) hovering = false;
}

void VantrelHoverPushButton::dropHover() {
  // Releases only while hovering, so that a capture taken for another reason is left alone.
  if (qSh::qApp::display && hovering) qSh::qApp::display->releaseMouse();
  hovering = false;
}

// Feeds a made-up move to the handler, so a button can light under a pointer that is not moving.
// The position is in the button's own coordinates. True means the pointer lies on the visible
// button, even if it was lit already.
bool VantrelHoverPushButton::takeRestingPointer(qSh::qPoint<short> pointer) {
  qSh::qMouseEvent move(qSh::qMouseEvent::mouseMove, qSh::qEvent::mbNone, qSh::qEvent::kqNone, pointer.x(),
                        pointer.y(), false, nullptr);
  if (!isVisible() || !pointerInside(move)) return false;
  handleMouse(move);
  return true;
}

void VantrelHoverPushButton::showPreview(bool shown) {
  if (preview_) preview_->setVisible(shown);
}

// What the stream itself shows, not the segment asked of it: a stream that
// went on with the loop shown before tells so here.
void VantrelHoverPushButton::logPreviewShown() const {
  int segment = -1, frame = -1;
  preview_->getXYFrame(segment, frame, 0);
  clientLog("cabinet " + std::to_string(getId()) + " lit, preview " + std::to_string(segment));
}

bool VantrelHoverPushButton::pointerInside(qSh::qMouseEvent const& event) {
  return internalHitTest(toParent(event.getPosition())) == hitCtl;
}

// A move onto the button lights it and captures the mouse; the capture brings later moves here
// even from outside, which is how leaving is noticed. A press or a lost capture ends the hover
// too. Apart from the lighting and the leaving, events go on to the push button's own handling.
bool VantrelHoverPushButton::handleMouse(qSh::qMouseEvent const& event) {
  qSh::qDisplay* display = qSh::qApp::display;
  switch (event.getType()) {
    case qSh::qMouseEvent::mouseMove: {
      bool inside = pointerInside(event);
      bool captured = display && display->getCapture() == this;
      if (!hovering) {
        if (inside && !captured) {
          setImages(nullptr, hoverSecond_, nullptr, nullptr);
          hovering = true;
          if (display) display->captureMouse(this);
          // The lit picture shows at once, not at the next move.
          showState(true);
          if (hasPreview()) {
            // From the first frame: a stream started again goes on from
            // where it stopped, in the loop of the machine shown before.
            playSegment(*preview_, segment_);
            showPreview(true);
            logPreviewShown();
          } else {
            showPreview(false);
          }
          return true;
        }
        if (hasPreview()) showPreview(inside);
        break;
      }
      if (!inside) {
        if (display) display->releaseMouse();
        hovering = false;
        showPreview(false);
        // Not taken: with the capture released the display hands the move
        // to whatever is under the pointer, so a cabinet the pointer jumped
        // onto lights with this same move.
        return false;
      }
      if (hasPreview()) showPreview(true);
      break;
    }
    case qSh::qMouseEvent::leftDown:
      // The hover's capture is given up before the base class sees the press, so its handling does
      // not start with the hover still on.
      if (hovering) {
        setImages(nullptr, normalSecond_, nullptr, nullptr);
        hovering = false;
        if (display) display->releaseMouse();
      }
      break;
    case qSh::qMouseEvent::captureLost:
      hovering = false;
      break;
    default:
      break;
  }
  return qSh::qPushButton::handleMouse(event);
}

void replaceWithHoverButtons(qSh::qDialog2& dialog, qSh::qSuitCase& archive, HoverPictures const* table, int count) {
  for (int i = 0; i < count; ++i) {
    qSh::qCtl* old = dialog.getCtl(table[i].id);
    if (!old || old->getCtlType() != qSh::qCtl::ctPushButton) continue;
    qSh::qBitmap* hover = loadDialogPicture(archive, table[i].hover);
    qSh::qBitmap* normal = loadDialogPicture(archive, table[i].normal);
    qSh::qBitmap* disabled = table[i].disabled < 0 ? nullptr : loadDialogPicture(archive, table[i].disabled);
    // Without both pictures the old button stays. The new one copies id, place, caption and state,
    // so handlers that go by id work unchanged; the old one is not read again after plugIn.
    if (hover && normal) {
      auto* button = new VantrelHoverPushButton(old->getId(), nullptr, old->getPriority(), old->getBounds(),
                                                old->getText(), old->getAttrib(), old->getTheme(), nullptr, 0,
                                                normal, hover);
      // A button drawn by its theme gets the lit plate as its face.
      button->setImages(normal, normal, disabled, disabled);
      button->setEnabled(old->isEnabled());
      button->plugIn(&dialog);
    }
    // Runs whether or not a button was made; a new button took its own uses of hover and normal in
    // its constructor.
    for (qSh::qBitmap* picture : {hover, normal, disabled})
      if (picture) picture->release();
  }
}

}  // namespace reelfaceNS
