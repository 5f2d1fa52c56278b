// Messages from a game server, as arbitrary bytes, through the game
// client's message handling: a sequence of messages, each a 16-bit
// little-endian length and that many message bytes, decoded by the
// client's codec and handed to a live client object. One machine is
// installed, so catalogues, states and layouts reach the machine set-up,
// the screen objects and the machine's script. Nothing may crash or leak,
// and nothing may be written outside the client's folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "MessageFactory.h"
#include "clientNatives.h"
#include "clientState.h"
#include "fuzzApplication.h"
#include "gameInfo.h"
#include "qBitmap.h"
#include "qError.h"
#include "qMemory.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "scriptAssembler.h"
#include "slotClient.h"

using namespace reelfaceNS;

namespace {

// Binds the machine variables, takes a spin record on a release, and
// sends a play when the credits change.
constexpr char kScript[] = R"(
.bind 3 168 1
.bind 19 0 2
.function 0
    pushfill 136 4 0
    pushdata 4 110, 0, 1
    call client.0
    ret
.end
.function 1
    call client.74
    ret
.end
.function 2
    mov u32 [arg:1], u32 3
    mov u32 [arg:2], u32 800
    call client.36
    call client.185
    ret
.end
)";

struct Lobby : lobbyClientNS::gameClientListener {
  void onGameClosed(gameClient*) override {}
  void onReconnect() override {}
};

std::filesystem::path userRoot() { return std::filesystem::path(std::getenv("KESTOVAR_USER_ROOT")); }

void installMachine() {
  auto folder = userRoot() / ".local/share/Kestovar/reeldata/reels1";
  std::filesystem::create_directories(folder);
  ScriptImage image;
  std::string error;
  if (!assembleScript(kScript, image, error)) std::abort();
  std::vector<uint8_t> bytes = writeScriptImage(image);
  std::FILE* script = std::fopen((folder / "n1001.qcb").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), script);
  std::fclose(script);
  qSh::qSuitCasePacker art((folder / "n10016.sui").c_str());
  for (int i = 0; i < 4; ++i) {
    qSh::qBitmap* picture =
        qSh::qBitmap::create(qSh::qSize<short>(8, 8), qSh::qColorSpec(200, 40, 40, 255), qSh::qBitmap::pf16Bit, nullptr);
    art.add(picture);
    picture->release();
  }
  art.commit();
}

// The files below the fuzzing root that lie outside the client's folders
// (a machine's folder of the data folder, reeldata/<group>/, and the
// configuration folder), to find a write that a name from the server led
// astray.
std::set<std::string> filesOutsideTheFolders() {
  std::set<std::string> found;
  std::filesystem::path const data = userRoot() / ".local/share/Kestovar/reeldata";
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(userRoot(), error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::filesystem::path relative = it->path().lexically_relative(userRoot());
    if (*relative.begin() == ".config") continue;
    std::filesystem::path inData = it->path().lexically_relative(data);
    if (!inData.empty() && *inData.begin() != ".." && std::distance(inData.begin(), inData.end()) == 2) continue;
    found.insert(relative.string());
  }
  return found;
}

// Scripts beside the fuzzing root, to find a write outside it.
std::size_t filesOutside() {
  std::size_t count = 0;
  std::error_code error;
  for (auto const& entry : std::filesystem::directory_iterator(userRoot().parent_path(), error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("kestovar-fuzz", 0) != 0 && name.find(".qcb") != std::string::npos) ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qSh::qModule* wirlo = [] {
    fuzzApplication::start();
    // The client's folders lie beside the program, as the lobby's do.
    qSh::qApp::app->internalSetAppModule(qSh::qModule::createForProgram(), false);
    installMachine();
    return qSh::qModule::load("wirlo");
  }();
  static std::size_t outsideBefore = filesOutside();
  static std::set<std::string> const outsideTheFoldersBefore = filesOutsideTheFolders();
  static Lobby lobby;
  gameInfo info;
  info.netModule = wirlo;
  info.userName = "fuzz";
  info.password = "";
  info.serverName = "nohost";
  gameClient* client = gameEntryPoint(&info, &lobby);
  auto* slots = static_cast<CSlotClient*>(client);
  for (size_t at = 0; at + 2 <= size && clientModule().client;) {
    size_t length = data[at] | size_t(data[at + 1]) << 8;
    at += 2;
    if (length > size - at) length = size - at;
    std::string raw(reinterpret_cast<char const*>(data + at), length);
    at += length;
    int id = 0;
    void* record = nullptr;
    try {
      record = decodeMessage(reelfaceMessages(), &raw, &id);
    } catch (...) {
      continue;  // the codec refuses the request
    }
    if (!record) continue;
    // The player has chosen a machine whenever a layout comes.
    if (id == msgid::SlotsMachineLayout) clientModule().sessionFlags |= sfSelectionOutstanding;
    if (slots->onMessage(id, record, nullptr, 0)) qSh::qMemory::freeA(record);
  }
  if (clientModule().client) delete client;
  gameCleanupEntry();
  if (filesOutside() != outsideBefore || filesOutsideTheFolders() != outsideTheFoldersBefore) std::abort();
  return 0;
}
