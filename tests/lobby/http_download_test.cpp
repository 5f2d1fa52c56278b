// The lobby's downloads against a real HTTP server on a loopback port
// (tests/lobby/http_test_server.py), driven step by step as the 5 ms timer
// drives them, on a clock of the test's own.

#include "httpDownload.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fileBytes.h"
#include "http_test_server.h"
#include "packageListing.h"
#include "lobby_fixture.h"

namespace http_download_test {

using namespace lobbyClientNS;
namespace fs = std::filesystem;

namespace {

// Any file of up to a gigabyte, with no listing.
constexpr downloadKind kAnyFile{uint64_t(1) << 30, 30000, false};

// The bytes i % 251, as the server sends them: whole cycles appended, which
// for the large download is megabytes.
std::string pattern(size_t count) {
  std::string cycle;
  for (int i = 0; i < 251; ++i) cycle += char(i);
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) bytes.append(cycle, 0, std::min(cycle.size(), count - bytes.size()));
  return bytes;
}

// Every call as one line, in order.
struct recorder : downloadListener {
  std::string all() const {
    std::string text;
    for (std::string const& e : events) text += e + "|";
    return text;
  }
  std::vector<std::string> events;
  uint64_t lastProgress = 0, biggestStep = 0;
  bool progressWentBack = false;
  void downloadComplete(std::string const& path) override { events.push_back("complete " + path); }
  void downloadFailed(std::string const& name, std::string const& text) override {
    events.push_back("failed " + name + ": " + text);
  }
  void downloadSize(std::string const& name, uint64_t total) override {
    events.push_back("size " + name + " " + std::to_string(total));
  }
  void downloadProgress(std::string const&, uint64_t received) override {
    progressWentBack |= received < lastProgress;
    if (received > lastProgress) biggestStep = std::max(biggestStep, received - lastProgress);
    lastProgress = received;
  }
  void downloadStarted(std::string const& name) override { events.push_back("started " + name); }
};

class HttpDownloadTest : public LobbyAppTest {
 protected:
  void SetUp() override {
    LobbyAppTest::SetUp();
    ASSERT_TRUE(server_.running()) << "the test server did not start";
    port_ = server_.port();
    folder_ = userRoot_ / "downloads";
  }
  std::string address(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  // One step of the queue after the test's clock moved on by `stepMs`,
  // then a pause of `pauseMs` (a busy window steps it seldom, and the
  // network fills the socket meanwhile). The clock moves only as the
  // steps move it: the queue's deadlines pass where a case means them to,
  // however long the server takes on a busy machine.
  void step(hdlQueue& queue, uint32_t stepMs = 0, uint32_t pauseMs = 2) {
    now_ += stepMs;
    queue.poll(now_);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  // Steps the queue until it is idle: until the download ends, or the
  // clock, moved on by `stepMs` each step, reaches one of its deadlines.
  void runUntilIdle(hdlQueue& queue, uint32_t stepMs = 0, uint32_t pauseMs = 2) {
    while (queue.busy()) step(queue, stepMs, pauseMs);
  }

  bool folderHoldsOnly(std::vector<std::string> const& names) const {
    std::vector<std::string> found;
    if (fs::exists(folder_))
      for (auto const& entry : fs::recursive_directory_iterator(folder_))
        if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), folder_).string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    return found == expected;
  }

  httpTestServer server_;
  int port_ = 0;
  fs::path folder_;
  uint32_t now_ = 1000;
};

}  // namespace

// Each server behaviour ends as a complete file or as one failure with its
// text, and a failure leaves no file behind.
TEST_F(HttpDownloadTest, EachAnswerEndsAsTheLobbyExpects) {
  std::string const cut = "Unrecoverable error - the download server sent bad data.\n";
  std::string const silence = "Unrecoverable error - timed out while receiving file from the download server.\n";
  struct Case {
    char const* path;
    char const* size;  // the size told, or null when none is
    std::string body;  // what the file holds
    std::string failure;
  };
  // The clock moves on only for the silent servers, once they answered:
  // their deadline is the end. The others end however slowly the server
  // answers.
  Case const cases[] = {
      {"/len/5000", "5000", pattern(5000), ""},
      {"/lower/300", "300", pattern(300), ""},
      {"/chunked", "0", "abcd", ""},
      // The last chunk ends the file, with or without the line after it.
      {"/chunk-end", "0", "abcdefg", ""},
      {"/bad-chunk", "0", "", cut},
      {"/close", "0", pattern(3000), ""},
      {"/status/404", nullptr, "", "Unrecoverable error - file not found on the download server \"" + host() + "\".\n"},
      {"/status/500", nullptr, "",
       "Unrecoverable error - the download server \"" + host() + "\" answered with status 500.\n"},
      {"/short", "100", "", cut},
      {"/silent", "100", "", silence},
      {"/silent-chunk", "0", "", silence},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.path);
    hdlQueue queue(folder_, host(), {15000, 1500});
    recorder listener;
    std::string where = address(c.path);
    queue.startDownload("file.bin", &where, &listener, kAnyFile);
    uint32_t stepMs = 0;
    if (c.failure == silence) {
      while (queue.busy() && listener.events.size() < 2) step(queue);
      stepMs = 5;
    }
    runUntilIdle(queue, stepMs);
    std::vector<std::string> expected = {"started file.bin"};
    if (c.size) expected.push_back(std::string("size file.bin ") + c.size);
    expected.push_back(c.failure.empty() ? "complete " + (folder_ / "file.bin").string() : "failed file.bin: " + c.failure);
    EXPECT_EQ(listener.events, expected);
    EXPECT_FALSE(listener.progressWentBack);
    if (c.failure.empty()) {
      EXPECT_EQ(readFile(folder_ / "file.bin"), c.body);
      EXPECT_EQ(listener.lastProgress, c.body.size());
      fs::remove(folder_ / "file.bin");
    }
    EXPECT_TRUE(folderHoldsOnly({}));
  }
}

// Only the body's bytes keep a download alive: a server that trickles
// interim answers or header lines, and sends no body, is cut at the
// silence limit counted from its connection, and one that sends more
// headers than any site does is cut when it passes the cap. A body that
// keeps coming completes however long it takes in all: the clock moves
// on by most of the silence limit each time a piece of it arrives.
TEST_F(HttpDownloadTest, OnlyTheBodyKeepsADownloadAlive) {
  constexpr uint32_t kSilenceMs = 1500;
  std::string const silence = "Unrecoverable error - timed out waiting for file information from the download server.\n";
  std::string const tooMuch = "Unrecoverable error - the download server sent more than 32768 bytes of headers.\n";
  struct Case {
    char const* path;
    std::string failure;  // empty: the file is kept
  };
  Case const cases[] = {
      {"/processing", silence},
      {"/header-drip", silence},
      {"/header-flood", tooMuch},
      {"/header-huge", tooMuch},
      {"/trickle/100", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.path);
    hdlQueue queue(folder_, host(), {15000, kSilenceMs});
    recorder listener;
    std::string where = address(c.path);
    queue.startDownload("file.bin", &where, &listener, kAnyFile);
    uint32_t const start = now_, stepMs = c.failure.empty() ? 0 : 5;
    // Bounded: a download kept alive by headers would run until the cap
    // on its whole time, far past the silence limit.
    for (uint32_t stepped = 0; queue.busy() && stepped < 4 * kSilenceMs; stepped += stepMs) {
      uint64_t before = listener.lastProgress;
      step(queue, stepMs);
      if (listener.lastProgress != before) now_ += kSilenceMs - 500;
    }
    if (c.failure.empty()) {
      EXPECT_EQ(listener.all(), "started file.bin|size file.bin 100|complete " + (folder_ / "file.bin").string() + "|");
      EXPECT_EQ(readFile(folder_ / "file.bin"), pattern(100));
      EXPECT_GT(now_ - start, kSilenceMs) << "the body came in fewer pieces than the case means";
      fs::remove(folder_ / "file.bin");
    } else {
      EXPECT_EQ(listener.all(), "started file.bin|failed file.bin: " + c.failure + "|");
    }
    EXPECT_TRUE(folderHoldsOnly({}));
    queue.cancelDownloads();
  }
}

// Without an address the file comes from the download host under its own
// name, and is saved under that name below the lobby's folder.
TEST_F(HttpDownloadTest, APackageComesFromTheDownloadHost) {
  hdlQueue queue(folder_, host());
  recorder listener;
  queue.startDownload("games/pkg0001.SUI", nullptr, &listener, kAnyFile);
  runUntilIdle(queue);
  ASSERT_EQ(listener.events.size(), 3u) << listener.all();
  EXPECT_EQ(listener.events[2], "complete " + (folder_ / "games/pkg0001.SUI").string());
  EXPECT_EQ(readFile(folder_ / "games/pkg0001.SUI"), pattern(1000));
}

// A request for the file already running at the head is dropped; others
// wait their turn and run one at a time.
TEST_F(HttpDownloadTest, DownloadsRunOneAtATimeAndARepeatIsDropped) {
  hdlQueue queue(folder_, host());
  recorder listener;
  std::string slow = address("/slow/20000"), quick = address("/len/10");
  queue.startDownload("a.bin", &slow, &listener, kAnyFile);
  queue.startDownload("A.BIN", &slow, &listener, kAnyFile);
  queue.startDownload("b.bin", &quick, &listener, kAnyFile);
  runUntilIdle(queue);
  std::vector<std::string> expected = {"started a.bin", "size a.bin 20000", "complete " + (folder_ / "a.bin").string(),
                                       "started b.bin", "size b.bin 10", "complete " + (folder_ / "b.bin").string()};
  EXPECT_EQ(listener.events, expected);
  EXPECT_TRUE(folderHoldsOnly({"a.bin", "b.bin"}));
}

// Each kind of file is cut off at what it may be: in size, with or
// without a length announced, and in time, however slowly the server
// keeps sending.
TEST_F(HttpDownloadTest, EveryDownloadIsCappedBySizeAndTime) {
  struct Case {
    char const* path;
    downloadKind kind;
    downloadTimeouts timeouts;
    std::string failure;
  };
  downloadTimeouts const usual{15000, 25000, 60000};
  Case const cases[] = {
      {"/endless", downloadKinds::kStatisticsPage, usual,
       "Unrecoverable error - the download server sent more than the 1048576 bytes the file \"file.bin\" may have.\n"},
      {"/huge", {1 << 20, 30000, false}, usual,
       "Unrecoverable error - the download server sent more than the 1048576 bytes the file \"file.bin\" may have.\n"},
      {"/drip", {100, 2000, false}, usual,
       "Unrecoverable error - the download of \"file.bin\" took longer than the 2 seconds it may take.\n"},
      {"/drip", kAnyFile, {15000, 25000, 2000},
       "Unrecoverable error - the download server sent less than 1024 bytes in 2 seconds.\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.path);
    hdlQueue queue(folder_, host(), c.timeouts);
    recorder listener;
    std::string where = address(c.path);
    queue.startDownload("file.bin", &where, &listener, c.kind);
    runUntilIdle(queue, 50);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back(), "failed file.bin: " + c.failure);
    EXPECT_TRUE(folderHoldsOnly({}));
  }
}

// A package's listing, where the server has one beside it, is kept for
// the updater and must match the package. Any answer that is not a
// well-formed listing of that very file means the site lists nothing: the
// package is then taken whole as any download is.
TEST_F(HttpDownloadTest, APackageMatchesItsListingWhereTheServerHasOne) {
  std::string const mismatch = " does not match the digest and size the download server lists for it.\n";
  struct Case {
    char const* name;
    bool listed;          // the server has a listing of it
    std::string failure;  // empty: the package is kept (with its listing when listed)
  };
  Case const cases[] = {
      {"slots.SUI", true, ""},
      {"unlisted.SUI", false, ""},        // 404
      {"forbidden.SUI", false, ""},       // 403
      {"broken.SUI", false, ""},          // 500
      {"page.SUI", false, ""},            // a 200 HTML page
      {"moved.SUI", false, ""},           // a redirect to that page
      {"relisted.SUI", false, ""},        // a redirect to a listing that contradicts it
      {"rehomed.SUI", false, ""},         // a redirect to its true listing
      {"partial.SUI", false, ""},         // its listing as a part (206)
      {"empty.SUI", false, ""},           // an empty 200 body
      {"elsewhere.SUI", false, ""},       // another file's listing
      {"with blank.SUI", false, ""},      // no listing line can name it
      {"sub/a=b.SUI", true, ""},
      {"damaged.SUI", true, "Unrecoverable error - the file \"damaged.SUI\"" + mismatch},
      {"oversized.SUI", true, "Unrecoverable error - the download server lists 1099511627776 bytes for the file "
                              "\"oversized.SUI\", more than the 1073741824 it may have.\n"},
      {"huge.SUI", true, "Unrecoverable error - the download server sent more than the 1000 bytes the file "
                         "\"huge.SUI\" may have.\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path saved = folder_ / c.name, listing = fs::path(saved) += ".sha256";
    // A listing left from an earlier download of the name does not stay
    // beside a package the server lists no more.
    fs::create_directories(saved.parent_path());
    std::ofstream(listing) << "left from before\n";
    hdlQueue queue(folder_, host());
    recorder listener;
    queue.startDownload(c.name, nullptr, &listener, downloadKinds::kGamePackage);
    runUntilIdle(queue);
    ASSERT_FALSE(listener.events.empty());
    if (c.failure.empty()) {
      EXPECT_EQ(listener.all(), "started " + std::string(c.name) + "|size " + c.name + " 1000|complete " +
                                    saved.string() + "|");
      EXPECT_EQ(readFile(saved), pattern(1000));
      EXPECT_EQ(fs::exists(listing), c.listed);
      if (c.listed) {
        EXPECT_EQ(checkAgainstListing(saved), std::nullopt) << "the listing is kept for the updater";
      }
      fs::remove(saved), fs::remove(listing);
    } else {
      EXPECT_EQ(listener.events.back(), "failed " + std::string(c.name) + ": " + c.failure);
      EXPECT_EQ(readFile(listing), "left from before\n") << "a refused package changes nothing";
      fs::remove(listing);
    }
    if (saved.parent_path() != folder_) fs::remove(saved.parent_path());
    EXPECT_TRUE(folderHoldsOnly({}));
  }
}

// A listing's answer cut by the silence limit (header lines trickling in,
// or half an announced listing and then nothing) or by the header cap is
// no listing either: the package, served whole, is taken as any download
// is, and no listing stays beside it.
TEST_F(HttpDownloadTest, AStalledListingOnlyMeansThereIsNone) {
  constexpr uint32_t kSilenceMs = 1500;
  for (char const* name : {"dripping.SUI", "stalled.SUI", "flooded.SUI"}) {
    SCOPED_TRACE(name);
    fs::path saved = folder_ / name, listing = fs::path(saved) += ".sha256";
    fs::create_directories(folder_);
    std::ofstream(listing) << "left from before\n";
    hdlQueue queue(folder_, host(), {15000, kSilenceMs});
    recorder listener;
    queue.startDownload(name, nullptr, &listener, downloadKinds::kGamePackage);
    for (uint32_t stepped = 0; queue.busy() && stepped < 4 * kSilenceMs; stepped += 5) step(queue, 5);
    EXPECT_EQ(listener.all(), "started " + std::string(name) + "|size " + name + " 1000|complete " + saved.string() + "|");
    EXPECT_EQ(readFile(saved), pattern(1000));
    EXPECT_TRUE(folderHoldsOnly({name}));
    fs::remove(saved);
    queue.cancelDownloads();
  }
}

// An address that is a path asks the default host for that path, and the
// file is saved under its own name. Bytes no request line may carry (a
// blank, a line break, another control character) are sent escaped, so
// they stay part of the path.
TEST_F(HttpDownloadTest, APathAddressAsksTheDefaultHost) {
  struct Case {
    std::string path, body;
  };
  Case const cases[] = {
      {"/len/300", pattern(300)},
      {"/with blank.SUI", pattern(1000)},
      {"/a=b\r\nHost: elsewhere\x01.SUI", pattern(1000)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.path);
    hdlQueue queue(folder_, host());
    recorder listener;
    queue.startDownload("three.bin", &c.path, &listener, kAnyFile);
    runUntilIdle(queue);
    EXPECT_EQ(listener.all(), "started three.bin|size three.bin " + std::to_string(c.body.size()) + "|complete " +
                                  (folder_ / "three.bin").string() + "|");
    EXPECT_EQ(readFile(folder_ / "three.bin"), c.body);
  }
}

// However much the server has sent since the last step, one step of the
// queue takes at most kMostBytesPerPoll of the body: the window is drawn
// between steps.
TEST_F(HttpDownloadTest, ALargeDownloadArrivesInBoundedStepsToTheEnd) {
  constexpr size_t kSize = 20 << 20;
  hdlQueue queue(folder_, host());
  recorder listener;
  std::string where = address("/len/" + std::to_string(kSize));
  queue.startDownload("big.bin", &where, &listener, kAnyFile);
  runUntilIdle(queue, 0, 50);
  ASSERT_EQ(listener.events.size(), 3u) << listener.all();
  EXPECT_EQ(listener.events[1], "size big.bin " + std::to_string(kSize));
  EXPECT_EQ(listener.lastProgress, kSize);
  EXPECT_FALSE(listener.progressWentBack);
  EXPECT_LE(listener.biggestStep, kMostBytesPerPoll);
  EXPECT_EQ(readFile(folder_ / "big.bin"), pattern(kSize));
}

// A cancelled or finished-early download leaves no file, and the next one
// queued starts.
TEST_F(HttpDownloadTest, ADroppedDownloadLeavesNoFile) {
  hdlQueue queue(folder_, host());
  recorder listener;
  std::string slow = address("/slow/200000"), quick = address("/len/10");
  queue.startDownload("slow.bin", &slow, &listener, kAnyFile);
  queue.startDownload("next.bin", &quick, &listener, kAnyFile);
  while (listener.lastProgress == 0 && queue.busy()) step(queue);
  ASSERT_GT(listener.lastProgress, 0u) << listener.all();
  queue.finishDownload();
  runUntilIdle(queue);
  EXPECT_TRUE(folderHoldsOnly({"next.bin"}));

  queue.startDownload("slow.bin", &slow, &listener, kAnyFile);
  step(queue);
  queue.cancelDownloads();
  EXPECT_FALSE(queue.busy());
  EXPECT_TRUE(folderHoldsOnly({"next.bin"}));
}

// A name from the server becomes a file only as a relative path of plain
// names without control characters; nothing is fetched for any other.
TEST_F(HttpDownloadTest, FileNamesThatLeaveTheFolderAreRefused) {
  for (char const* name :
       {"../escape.bin", "/tmp/escape.bin", "a/../../escape.bin", "", "line\nbreak.bin", "bell\a.bin", "del\x7f.bin"}) {
    SCOPED_TRACE(name);
    hdlQueue queue(folder_, host());
    recorder listener;
    std::string where = address("/len/10");
    queue.startDownload(name, &where, &listener, kAnyFile);
    runUntilIdle(queue);
    ASSERT_EQ(listener.events.size(), 2u) << listener.all();
    EXPECT_EQ(listener.events[1].rfind("failed ", 0), 0u) << listener.events[1];
    EXPECT_NE(listener.events[1].find("is not a plain name"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(userRoot_ / "escape.bin"));
  EXPECT_FALSE(fs::exists("/tmp/escape.bin"));
}

TEST_F(HttpDownloadTest, AClosedPortIsAConnectionError) {
  hdlQueue queue(folder_, "127.0.0.1:1");
  recorder listener;
  queue.startDownload("x.SUI", nullptr, &listener, kAnyFile);
  runUntilIdle(queue);
  ASSERT_EQ(listener.events.size(), 2u) << listener.all();
  EXPECT_EQ(listener.events[1],
            "failed x.SUI: Unrecoverable error connecting to the download server \"127.0.0.1:1\". Please make sure "
            "you're connected to the Internet.\n");
}

TEST(UrlEncode, KeepsTheSafeCharactersAndEscapesTheRest) {
  struct Case {
    std::string text, encoded;
    bool cut;
  };
  Case const cases[] = {
      {"Ann Lee", "Ann+Lee", false},
      {"a*b-c.d@e_f", "a*b-c.d@e_f", false},
      {"50%&x=/\xE9", "50%25%26x%3D%2F%E9", false},
      {std::string(300, 'a'), std::string(255, 'a'), true},
      {std::string(254, 'a') + "&", std::string(254, 'a'), true},
  };
  for (Case const& c : cases) {
    std::string out;
    EXPECT_EQ(urlEncode(c.text, out), c.cut) << c.text;
    EXPECT_EQ(out, c.encoded);
  }
}

// A folder standing where a download arrives or where it is saved fails
// the download, and the log tells where, as an error.
TEST_F(HttpDownloadTest, AFolderWhereADownloadIsSavedIsAnError) {
  qSh::qApp::app->enableLogging(true);
  for (char const* inTheWay : {"file.bin.part", "file.bin"}) {
    SCOPED_TRACE(inTheWay);
    fs::remove_all(folder_);
    fs::create_directories(folder_ / inTheWay / "x");
    hdlQueue queue(folder_, host());
    recorder listener;
    std::string where = address("/len/10");
    queue.startDownload("file.bin", &where, &listener, kAnyFile);
    runUntilIdle(queue);
    EXPECT_NE(listener.all().find("failed file.bin: "), std::string::npos) << listener.all();
    std::ifstream log(prefsFolder() / "lobby_tests.log", std::ios::binary);
    std::string logged(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logged.find("ERROR: " + (folder_ / inTheWay).string() + " is a folder"), std::string::npos) << logged;
    EXPECT_TRUE(fs::is_directory(folder_ / inTheWay / "x"));
  }
}

}  // namespace http_download_test
