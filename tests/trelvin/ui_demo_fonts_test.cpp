// The framework's own fonts lie beside the framework library. A program
// started from another folder, with nothing of the framework beside it,
// still draws a help page's bold text and table headers bold.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "golden.h"
#include "testPaths.h"

namespace {

namespace fs = std::filesystem;

// The help demo's frame drawn by the program at that path, or nothing.
std::vector<uint8_t> helpPage(fs::path const& program, std::string const& environment, fs::path const& png) {
  std::string command = "cd '" + program.parent_path().string() + "' && " + environment +
                        " KESTOVAR_BACKEND=headless './" + program.filename().string() + "' --dialog 3 --png '" +
                        png.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  int width = 0, height = 0;
  return golden::readRGBA(png.string(), width, height);
}

TEST(FrameworkFonts, AProgramFarFromTheFrameworkStillFindsItsFonts) {
  fs::path demo = KESTOVAR_UI_DEMO, bin = demo.parent_path();
  fs::path away = fs::temp_directory_path() / ("fonts-away-" + std::to_string(::getpid()));
  fs::create_directories(away);
  fs::copy_file(demo, away / demo.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(bin / "uidemo.sui", away / "uidemo.sui", fs::copy_options::overwrite_existing);
  ASSERT_FALSE(fs::exists(away / "ttFonts2.sui"));
  std::vector<uint8_t> home = helpPage(demo, "", away / "home.png");
  std::vector<uint8_t> there = helpPage(away / demo.filename(), "LD_LIBRARY_PATH='" + bin.string() + "'", away / "away.png");
  fs::remove_all(away);
  ASSERT_FALSE(home.empty());
  ASSERT_EQ(there.size(), home.size());
  EXPECT_TRUE(there == home) << "the page drawn away from the fonts archive differs";
}

}  // namespace
