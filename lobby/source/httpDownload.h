// The lobby's HTTP downloads: a queue of requests run one at a time, each
// reporting to a download listener. The transfers run on libcurl's multi
// interface, which the queue drives without blocking from a 5 ms framework
// timer; the queue keeps the lobby's own rules on top: a request for the
// file already running at the head is dropped, a connection gets 15 s, a
// silent server 25 s, and the file appears under its name only when the
// whole body arrived.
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
};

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
  // `address` when given ("http://" may be left out; "https://" is kept),
  // else from the default host at "/<fileName>".
  bool startDownload(std::string const& fileName, std::string const* address, downloadListener* listener);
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
