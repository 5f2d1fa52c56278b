#include "httpDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <system_error>

#include "gamePackages.h"
#include "qApp.h"
#include "qTimer.h"

namespace lobbyClientNS {

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestAddress = 255;
constexpr int kMostRedirects = 5;

std::string inQuotes(std::string const& text) { return "\"" + text + "\""; }

std::string notFound(std::string const& host) {
  return "Unrecoverable error - file not found on the download server " + inQuotes(host) + ".\n";
}
std::string const kReceiveError = "Unrecoverable error occurred while receiving file from the download server.\n";
std::string const kWriteError = "Unrecoverable error - couldn't write download data to the hard drive.\n";
std::string const kOpenError =
    "Unrecoverable error occurred while receiving file from the download server - couldn't open temporary file.\n";

bool startsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool sameNameNoCase(std::string const& a, std::string const& b) { return a.size() == b.size() && startsWithNoCase(a, b); }

}  // namespace

bool urlEncode(std::string const& text, std::string& out) {
  static char const kHex[] = "0123456789ABCDEF";
  out.clear();
  for (unsigned char c : text) {
    std::string piece;
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '@' || c == '_') piece = char(c);
    else if (c == ' ') piece = "+";
    else piece = {'%', kHex[c >> 4], kHex[c & 15]};
    if (out.size() + piece.size() > kLongestAddress) return true;
    out += piece;
  }
  return false;
}

// One queued download and its transfer.
class hdlClient {
 public:
  enum class stage { connecting, awaitingAnswer, receiving };

  hdlClient(std::string fileName, std::string const* address, downloadListener* listener)
      : fileName_(std::move(fileName)), hasAddress_(address != nullptr), listener_(listener) {
    if (address) splitAddress(*address);
  }
  ~hdlClient() { discard(); }

  std::string const& fileName() const { return fileName_; }
  downloadListener* listener() const { return listener_; }

  // Prepares the transfer; returns a failure text, or nothing.
  std::optional<std::string> begin(fs::path const& folder, std::string const& defaultHost, void* multi) {
    if (!hasAddress_) {
      host_ = listener_ && !listener_->downloadServer().empty() ? listener_->downloadServer() : defaultHost;
      url_ = "http://" + host_ + "/" + fileName_;
    }
    // A name from the server is saved only as a relative path of plain
    // names, so that no download lands outside the lobby's folder.
    if (fileName_.size() > kLongestAddress || !isPlainRelativePath(fileName_))
      return "Unrecoverable error - the download's file name " + inQuotes(fileName_) + " is not a plain name.\n";
    target_ = folder / fileName_;
    partial_ = target_;
    partial_ += ".part";
    easy_ = curl_easy_init();
    if (!easy_)
      return std::string("Could not allocate memory for the download. Please close any other applications that are "
                         "running and restart the Lobby application.\n");
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, long(kMostRedirects));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &hdlClient::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &hdlClient::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    multi_ = multi;
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy_);
    return std::nullopt;
  }

  // What the transfer did since the last step, told to the listener in
  // order; returns false once the download ended (either way).
  struct step {
    bool sized = false, progressed = false, finished = false;
    std::string failure;
  };
  step advance(uint32_t now, int curlResult, bool curlDone, downloadTimeouts const& timeouts);

  uint64_t total() const { return total_; }
  uint64_t received() const { return received_; }
  std::string savedPath() const { return target_.string(); }

  // Closes and removes whatever was written; the named file is untouched.
  void discard() {
    if (easy_) {
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy_);
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
    }
    if (out_) std::fclose(out_), out_ = nullptr;
    if (!partial_.empty()) {
      std::error_code ignored;
      fs::remove(partial_, ignored);
    }
  }

  // Puts the finished body under its name; returns a failure text or nothing.
  std::optional<std::string> keep() {
    if (!out_ && !open()) return kOpenError;
    bool flushed = std::fflush(out_) == 0;
    std::fclose(out_), out_ = nullptr;
    std::error_code error;
    if (flushed) fs::rename(partial_, target_, error);
    if (!flushed || error) return kWriteError;
    partial_.clear();
    return std::nullopt;
  }

 private:
  void splitAddress(std::string address) {
    std::string scheme = "http://";
    if (address.rfind("http://", 0) == 0) address.erase(0, 7);
    else if (startsWithNoCase(address, "https://")) scheme = "https://", address.erase(0, 8);
    address.resize(std::min(address.size(), kLongestAddress));
    size_t slash = address.find('/');
    host_ = address.substr(0, slash);
    path_ = slash == std::string::npos ? "/" : address.substr(slash);
    url_ = scheme + host_ + path_;
  }

  bool open() {
    std::error_code ignored;
    fs::create_directories(partial_.parent_path(), ignored);
    out_ = std::fopen(partial_.c_str(), "wb");
    return out_ != nullptr;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    return static_cast<hdlClient*>(self)->header(std::string_view(data, size * count)) ? size * count : 0;
  }
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<hdlClient*>(self)->body(data, size * count) ? size * count : 0;
  }

  // Each response (a redirect gives several) starts with its status line;
  // its blank line ends the headers, and only a final answer is judged.
  bool header(std::string_view line) {
    heard_ = true;
    if (line.rfind("HTTP/", 0) == 0) {
      status_ = 0, length_ = 0, typed_ = false;
      size_t blank = line.find(' ');
      if (blank != std::string_view::npos)
        for (size_t i = blank + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
          status_ = status_ * 10 + (line[i] - '0');
    } else if (startsWithNoCase(line, "content-length:")) {
      length_ = 0;
      for (char c : line.substr(15))
        if (std::isdigit(static_cast<unsigned char>(c)) && length_ < (uint64_t(1) << 48)) length_ = length_ * 10 + uint64_t(c - '0');
    } else if (startsWithNoCase(line, "content-type:")) {
      typed_ = true;
    } else if (line == "\r\n" || line == "\n") {
      return judgeAnswer();
    }
    return true;
  }

  bool judgeAnswer() {
    if (status_ < 200 || (status_ >= 300 && status_ < 400)) return true;  // interim answer or redirect
    if (status_ == 404 || status_ == 410) return fail(notFound(host_));
    if (status_ >= 300)
      return fail("Unrecoverable error - the download server " + inQuotes(host_) + " answered with status " +
                  std::to_string(status_) + ".\n");
    if (length_ > 0) total_ = length_;
    else if (!(hasAddress_ && typed_)) return fail(notFound(host_));
    answered_ = true;
    return true;
  }

  bool body(char const* data, size_t size) {
    if (!answered_) return fail(kReceiveError);
    if (!out_ && !open()) return fail(kOpenError);
    if (std::fwrite(data, 1, size, out_) != size) return fail(kWriteError);
    received_ += size;
    if (total_ > 0 && received_ > total_) return fail("Unrecoverable error - the download server sent corrupt data.\n");
    return true;
  }

  bool fail(std::string text) {
    if (failure_.empty()) failure_ = std::move(text);
    return false;
  }

  friend class hdlQueue;

  std::string fileName_;
  bool hasAddress_;
  downloadListener* listener_;
  std::string host_, path_, url_;
  fs::path target_, partial_;
  CURL* easy_ = nullptr;
  void* multi_ = nullptr;
  std::FILE* out_ = nullptr;

  long status_ = 0;
  uint64_t length_ = 0, total_ = 0, received_ = 0, reported_ = 0;
  bool typed_ = false, heard_ = false, answered_ = false, sizeTold_ = false;
  std::string failure_;
  stage stage_ = stage::connecting;
  uint32_t deadline_ = 0;
  bool timing_ = false;
};

hdlClient::step hdlClient::advance(uint32_t now, int curlResult, bool curlDone, downloadTimeouts const& timeouts) {
  step result;
  // Deadlines count from the first step, on the clock the steps are given.
  if (!timing_) timing_ = true, deadline_ = now + timeouts.connectMs;
  bool heardNow = heard_ || received_ != reported_;
  heard_ = false;
  if (stage_ == stage::connecting) {
    curl_off_t connected = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected > 0) {
      stage_ = stage::awaitingAnswer;
      deadline_ = now + timeouts.silenceMs;
    }
  }
  if (answered_ && !sizeTold_) {
    sizeTold_ = true, result.sized = true, stage_ = stage::receiving;
  }
  if (received_ != reported_) reported_ = received_, result.progressed = true;
  if (heardNow && stage_ != stage::connecting) deadline_ = now + timeouts.silenceMs;

  if (!failure_.empty()) {
    result.failure = failure_;
  } else if (curlDone) {
    if (curlResult == CURLE_COULDNT_RESOLVE_HOST)
      result.failure = "Could not find the download server " + inQuotes(host_) +
                       ". Please make sure you're correctly connected to the Internet.\n";
    else if (curlResult == CURLE_COULDNT_CONNECT)
      result.failure = "Unrecoverable error connecting to the download server " + inQuotes(host_) +
                       ". Please make sure you're connected to the Internet.\n";
    else if (curlResult != CURLE_OK || !answered_ || (total_ > 0 && received_ != total_))
      result.failure = kReceiveError;  // a body cut short is a failure, not a file
    result.finished = result.failure.empty();
  } else if (qSh::qTimer::notLater(deadline_, now) && deadline_ != now) {
    switch (stage_) {
      case stage::connecting:
        result.failure = "Unrecoverable error connecting to the download server " + inQuotes(host_) +
                         ". Please make sure you're connected to the Internet.\n";
        break;
      case stage::awaitingAnswer:
        result.failure = "Unrecoverable error - timed out waiting for file information from the download server.\n";
        break;
      case stage::receiving:
        result.failure = "Unrecoverable error - timed out while receiving file from the download server.\n";
        break;
    }
  }
  return result;
}

// The 5 ms pulse of the running download.
class hdlClientTimer : public qSh::qTimer {
 public:
  explicit hdlClientTimer(hdlQueue& queue) : qSh::qTimer(5, true, nullptr), queue_(queue) {}
  void timerPopped(uint32_t now) override { queue_.poll(now); }

 private:
  hdlQueue& queue_;
};

hdlQueue::hdlQueue(fs::path folder, std::string defaultHost, downloadTimeouts timeouts)
    : folder_(std::move(folder)), defaultHost_(std::move(defaultHost)), timeouts_(timeouts) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

hdlQueue::~hdlQueue() {
  cancelDownloads();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_global_cleanup();
}

bool hdlQueue::startDownload(std::string const& fileName, std::string const* address, downloadListener* listener) {
  if (!queue_.empty() && sameNameNoCase(queue_.front()->fileName(), fileName)) return true;
  queue_.push_back(std::make_unique<hdlClient>(fileName, address, listener));
  if (queue_.size() == 1) startHead();
  return true;
}

void hdlQueue::cancelDownloads() {
  queue_.clear();
  if (timer_) timer_->cancel(), timer_ = nullptr;
}

void hdlQueue::finishDownload() {
  if (queue_.empty()) return cancelDownloads();
  endHead();
}

void hdlQueue::startHead() {
  while (!queue_.empty()) {
    hdlClient* head = queue_.front().get();
    if (!timer_ && qSh::qApp::app) timer_ = new hdlClientTimer(*this);
    if (head->listener()) head->listener()->downloadStarted(head->fileName());
    if (queue_.empty() || queue_.front().get() != head) return;  // the listener changed the queue
    std::optional<std::string> failure = head->begin(folder_, defaultHost_, multi_);
    if (!failure) return;
    if (head->listener()) head->listener()->downloadFailed(head->fileName(), *failure);
    if (queue_.empty() || queue_.front().get() != head) return;
    queue_.pop_front();
  }
  if (timer_) timer_->cancel(), timer_ = nullptr;
}

void hdlQueue::endHead() {
  queue_.pop_front();
  if (queue_.empty()) {
    if (timer_) timer_->cancel(), timer_ = nullptr;
    return;
  }
  startHead();
}

void hdlQueue::poll(uint32_t now) {
  if (queue_.empty()) return;
  hdlClient* head = queue_.front().get();
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  bool done = false;
  int result = CURLE_OK, left = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (message->msg == CURLMSG_DONE) done = true, result = message->data.result;
  }
  hdlClient::step step = head->advance(now, result, done, timeouts_);
  downloadListener* listener = head->listener();
  auto stillHead = [&] { return !queue_.empty() && queue_.front().get() == head; };
  if (step.sized && listener) listener->downloadSize(head->fileName(), head->total());
  if (!stillHead()) return;
  if (step.progressed && listener) listener->downloadProgress(head->fileName(), head->received());
  if (!stillHead()) return;
  if (step.finished) {
    if (std::optional<std::string> failure = head->keep()) step.failure = *failure;
    else if (listener) listener->downloadComplete(head->savedPath());
  }
  if (!step.failure.empty()) {
    head->discard();
    if (listener) listener->downloadFailed(head->fileName(), step.failure);
  }
  if ((step.finished || !step.failure.empty()) && stillHead()) endHead();
}

}  // namespace lobbyClientNS
