// The lobby's HTTP downloads: a queue of requests run one at a time, each
// reporting to a download listener. The transfers run on libcurl's multi
// interface, which the queue drives without blocking from a 5 ms framework
// timer, taking at most kMostBytesPerPoll of the body each time so the
// window keeps drawing; the queue keeps the lobby's own rules on top: a
// request for the file already running at the head is dropped, a
// connection gets 15 s, a server 25 s without a byte of the body (header
// lines, interim answers and redirects are no progress, and a request's
// headers are capped in bytes), every download is capped by what it may be
// (its size and its time), and the file appears under its name only when
// the whole body arrived.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace lobbyClientNS {

class downloadListener {
 public:
  virtual ~downloadListener() = default;
  // The download is saved at `path`; an empty path means it ended without
  // a file (cancelled by the player).
  virtual void downloadComplete(std::string const& path) = 0;
  virtual void downloadFailed(std::string const& name, std::string const& text) = 0;
  // The body's length as the server announced it; 0 when it gave none.
  virtual void downloadSize(std::string const& name, uint64_t total) = 0;
  virtual void downloadProgress(std::string const& name, uint64_t received) = 0;
  // The download host the lobby server named, or empty for the default.
  virtual std::string downloadServer() { return {}; }
  virtual void downloadStarted(std::string const& name) = 0;
};

struct downloadTimeouts {
  uint32_t connectMs = 15000;
  uint32_t silenceMs = 25000;
  // A download that receives less than kLeastBytesPerWindow in a window of
  // this length is given up, however long it may take in all.
  uint32_t slowWindowMs = 60000;
};

// What a download may be. Its body may have at most `largest` bytes, and
// the whole download may take `baseMs` beside the time its size needs at
// kSlowestBytesPerSecond. A listed file (a package) first asks for its
// listing ("<name>.sha256", packageListing.h) from beside it. Where the
// server has one, the body must have exactly the listed size (at most
// `largest`) and digest, and the listing is kept beside the saved file for
// the updater. Only a well-formed listing of that very file, answered
// with status 200 at its own address, counts; any other answer (a
// redirect, which is not followed, an error status, a page of the site's
// own, another file's listing, an answer cut by the silence limit, its
// time or the header cap) means it has none, and the file is taken as
// any download is: a success status, the whole body, the size the server
// announced.
struct downloadKind {
  uint64_t largest;
  uint32_t baseMs;
  bool listed;
};
inline constexpr uint64_t kSlowestBytesPerSecond = 8 << 10;
inline constexpr uint64_t kLeastBytesPerWindow = 1 << 10;
// The most body bytes one poll takes from the network.
inline constexpr std::size_t kMostBytesPerPoll = 256 << 10;
namespace downloadKinds {
inline constexpr downloadKind kStatisticsPage{1 << 20, 30000, false};
inline constexpr downloadKind kServerLocations{64 << 10, 30000, false};
inline constexpr downloadKind kGamePackage{uint64_t(1) << 30, 30000, true};
inline constexpr downloadKind kLobbyUpdate{256 << 20, 30000, true};
inline constexpr downloadKind kButtonArchive{16 << 20, 30000, false};
}  // namespace downloadKinds

// Letters and digits kept, ' ' as '+', "*-.@_" kept, every other byte as
// '%' and two upper-case hexadecimal digits; at most 255 characters.
// Returns true when the text had to be cut.
bool urlEncode(std::string const& text, std::string& out);

class hdlClient;
class hdlClientTimer;

class hdlQueue {
 public:
  // Files are saved below `folder`; requests without an address go to
  // `defaultHost` (a host name, optionally with ":port").
  hdlQueue(std::filesystem::path folder, std::string defaultHost, downloadTimeouts timeouts = {});
  ~hdlQueue();
  hdlQueue(hdlQueue const&) = delete;
  hdlQueue& operator=(hdlQueue const&) = delete;

  // Queues a download of `fileName` (a relative path of plain names), from
  // `address` when given ("http://" may be left out; "https://" is kept; an
  // address that starts with '/' is a path on the default host), else from
  // the default host at "/<fileName>".
  bool startDownload(std::string const& fileName, std::string const* address, downloadListener* listener,
                     downloadKind const& kind);
  // Drops every queued download without a word to the listeners.
  void cancelDownloads();
  // Drops the running download and starts the next.
  void finishDownload();
  bool busy() const { return !queue_.empty(); }

  // One step of the running download at time `now` (milliseconds); the
  // timer calls it every 5 ms.
  void poll(uint32_t now);

 private:
  void startHead();
  void endHead();

  std::filesystem::path folder_;
  std::string defaultHost_;
  downloadTimeouts timeouts_;
  void* multi_;
  std::deque<std::unique_ptr<hdlClient>> queue_;
  hdlClientTimer* timer_ = nullptr;  // cancelling deletes it
};

}  // namespace lobbyClientNS
