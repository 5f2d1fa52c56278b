// The installation: `cmake --install` of this build into a folder outside
// it holds the lobby program, the modules and the content a player needs
// and nothing else (no tool, no test module), and the lobby started there
// through its link, in its window on the test's own X server, plays: it
// logs in stand-alone, starts the slot game, whose machine lobby opens
// from the installed content, and the game server keeps the player's
// record. Nothing the running program maps comes from the build folder.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileBytes.h"
#include "lobby_window.h"
#include "testPaths.h"

namespace installation_test {
namespace {

namespace fs = std::filesystem;
using window_test::clock_type;

// Starts a program in a working folder, its output into a file; the
// process id or 0.
pid_t spawn(std::vector<std::string> args, fs::path const& folder, fs::path const& output) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
}

// The exit status, or -1 when it has not ended in time (then it is killed).
int waitExit(pid_t pid, int seconds) {
  auto end = clock_type::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (clock_type::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file and link below the folder, relative to it.
std::set<std::string> treeOf(fs::path const& folder) {
  std::set<std::string> entries;
  for (auto const& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory() || entry.is_symlink()) entries.insert(entry.path().lexically_relative(folder).string());
  return entries;
}

class Installation : public window_test::LobbyWindowTest {
 protected:
  void SetUp() override {
    LobbyWindowTest::SetUp();
    if (IsSkipped()) return;
    std::string pattern = (fs::temp_directory_path() / "kestovar-install-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    prefix_ = root_ / "prefix";
  }
  void TearDown() override {
    LobbyWindowTest::TearDown();
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  fs::path root_, prefix_;
};

TEST_F(Installation, PlaysFromAnInstalledTreeOutsideTheBuild) {
  fs::path const build = KESTOVAR_BUILD_DIR;
  fs::path const programs = prefix_ / KESTOVAR_INSTALL_BINDIR, folder = prefix_ / KESTOVAR_INSTALL_LIBDIR / "kestovar";
  pid_t installer =
      spawn({KESTOVAR_CMAKE, "--install", build.string(), "--prefix", prefix_.string()}, root_, root_ / "install.txt");
  ASSERT_NE(installer, 0);
  ASSERT_EQ(waitExit(installer, 120), 0) << readFile(root_ / "install.txt");

  // The programs, modules and content, and nothing else.
  std::set<std::string> top;
  for (auto const& entry : fs::directory_iterator(folder)) top.insert(entry.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"Lobby", "Updater", "hallhost3.so", "libtrelvin.so", "lobby", "newlook.sui",
                                         "reeldata", "reelface.so", "reelhost.so", "theme2.sui", "trelvinmedia.so",
                                         "trelvinsdl.so", "ttFonts2.sui", "wirlo.so"}));
  EXPECT_EQ(treeOf(programs), std::set<std::string>{"lobby"});
  EXPECT_EQ(fs::canonical(programs / "lobby"), fs::canonical(folder / "lobby"));
  for (std::string const& file : treeOf(folder)) {
    EXPECT_EQ(file.find("test"), std::string::npos) << file;
    EXPECT_NE(fs::path(file).extension(), ".stamp") << file;
  }
  // Programs and modules come without their debugging information, which
  // stays in the build tree.
  for (char const* binary : {"lobby", "Updater", "libtrelvin.so", "wirlo.so", "reelhost.so", "reelface.so",
                             "hallhost3.so", "trelvinsdl.so", "trelvinmedia.so"})
    EXPECT_EQ(readFile(folder / binary).find(".debug_"), std::string::npos) << binary << " is not stripped";
  EXPECT_TRUE(fs::exists(folder / "reeldata/reels1/n1001.qcb"));
  EXPECT_TRUE(fs::exists(folder / "Lobby/addon3slots.txt"));

  // The lobby from there logs in and goes straight to the slot game.
  ::setenv("KESTOVAR_LOG", "1", 1);
  program_ = std::make_unique<window_test::WindowProgram>(
      std::vector<std::string>{(programs / "lobby").string(), "/u=ann", "/s", "/q", "/g=Vantrel Slots"});
  ::unsetenv("KESTOVAR_LOG");
  ASSERT_TRUE(program_->started());
  fs::path log = userRoot_ / ".config/Kestovar/lobby.log";
  auto end = clock_type::now() + std::chrono::milliseconds(window_test::kHangGuardMs);
  while (readFile(log).find("the machine lobby is open") == std::string::npos && clock_type::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string maps = readFile("/proc/" + std::to_string(program_->pid()) + "/maps");
  ASSERT_NE(readFile(log).find("the machine lobby is open"), std::string::npos)
      << readFile(log) << program_->transcript();
  ASSERT_TRUE(program_->signal(SIGTERM));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();

  EXPECT_NE(maps.find((fs::canonical(folder) / "libtrelvin.so").string()), std::string::npos) << maps;
  EXPECT_NE(maps.find((fs::canonical(folder) / "reelface.so").string()), std::string::npos) << maps;
  EXPECT_EQ(maps.find(fs::canonical(build).string() + "/"), std::string::npos) << maps;
  std::string players = readFile(userRoot_ / ".local/share/Kestovar/reeldata/vantrelslots.db");
  EXPECT_NE(players.find("ann\r\n"), std::string::npos) << "the game server did not keep the player";
}

}  // namespace

}  // namespace installation_test
