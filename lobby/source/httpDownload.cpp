#include "httpDownload.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "gamePackages.h"
#include "packageListing.h"
#include "partialFile.h"
#include "programFiles.h"
#include "qApp.h"
#include "qTimer.h"

namespace lobbyClientNS {

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestAddress = 255;
constexpr int kMostRedirects = 5;
// The most header bytes one request may bring, its interim answers and
// redirects included: far more than any download site sends, and little
// enough that an endless stream of header lines is cut before it holds
// the window back.
constexpr size_t kMostHeaderBytes = 32 << 10;

std::string inQuotes(std::string const& text) { return "\"" + text + "\""; }

std::string notFound(std::string const& host) {
  return "Unrecoverable error - file not found on the download server " + inQuotes(host) + ".\n";
}
std::string const kReceiveError = "Unrecoverable error occurred while receiving file from the download server.\n";
std::string const kWriteError = "Unrecoverable error - couldn't write download data to the hard drive.\n";
std::string const kBadData = "Unrecoverable error - the download server sent bad data.\n";
std::string const kOpenError =
    "Unrecoverable error occurred while receiving file from the download server - couldn't open temporary file.\n";

bool startsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool sameNameNoCase(std::string const& a, std::string const& b) { return a.size() == b.size() && startsWithNoCase(a, b); }

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The player hears only that the download failed; a folder standing where
// the file is saved is told in the log, where it can be found and moved.
void reportFolderInTheWay(fs::path const& path) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error)) && qSh::qApp::app)
    qSh::qApp::app->writeLog(
        "ERROR: %s is a folder where the lobby saves a download; nothing is saved there until it is moved away",
        path.c_str());
}

// The text as it may stand in a request's path: every byte that `keep`
// refuses becomes '%' and two hexadecimal digits.
template <typename Keep>
std::string escapePath(std::string const& text, Keep&& keep) {
  static char const kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (keep(c)) out += char(c);
    else out += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

// A file name is sent as a path of names: only '/' keeps its meaning.
std::string escapeFileName(std::string const& name) {
  return escapePath(name, [](unsigned char c) { return std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~'; });
}

// An address from the server keeps its own escapes and query; only the
// bytes no request line may carry are escaped.
std::string escapeAddressPath(std::string const& path) {
  return escapePath(path, [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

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

// A chunked body as it arrives: size lines in hexadecimal (an extension
// after the digits is skipped), each chunk's bytes and its line end. A
// chunk of size 0 ends the body at once: a server that never sends the
// blank line after it has still sent the whole file.
class chunkDecoder {
 public:
  enum class result { more, ended, bad };
  // Feeds raw bytes; `write` gets each piece of the body.
  template <typename Write>
  result feed(char const* data, size_t size, Write&& write) {
    for (size_t at = 0; at < size;) {
      char c = data[at];
      switch (state_) {
        case state::sizeLine:
          ++at;
          if (c == '\n') {
            if (!digits_) return result::bad;
            if (size_ == 0) return state_ = state::ended, result::ended;
            state_ = state::data, remaining_ = size_;
          } else if (!skipping_ && std::isxdigit(static_cast<unsigned char>(c))) {
            if (++digits_ > kMostDigits) return result::bad;
            size_ = size_ * 16 + uint64_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
          } else if (c != ' ' && c != '\t' && c != '\r') {
            skipping_ = true;
          }
          break;
        case state::data: {
          size_t piece = size_t(std::min<uint64_t>(remaining_, size - at));
          if (!write(data + at, piece)) return result::bad;
          at += piece, remaining_ -= piece;
          if (remaining_ == 0) state_ = state::lineEnd;
          break;
        }
        case state::lineEnd:
          ++at;
          if (c == '\n') state_ = state::sizeLine, size_ = 0, digits_ = 0, skipping_ = false;
          else if (c != '\r') return result::bad;
          break;
        case state::ended:
          return result::ended;
      }
    }
    return state_ == state::ended ? result::ended : result::more;
  }

 private:
  static constexpr int kMostDigits = 15;
  enum class state { sizeLine, data, lineEnd, ended };
  state state_ = state::sizeLine;
  uint64_t size_ = 0, remaining_ = 0;
  int digits_ = 0;
  bool skipping_ = false;
};

// One queued download and its transfer: for a listed file first its
// listing, then its body.
class hdlClient {
 public:
  enum class stage { connecting, awaitingAnswer, receiving };

  hdlClient(std::string fileName, std::string const* address, downloadListener* listener, downloadKind const& kind)
      : fileName_(std::move(fileName)), listener_(listener), kind_(kind) {
    if (address && address->starts_with('/')) path_ = *address;
    else if (address) hasAddress_ = true, splitAddress(*address);
  }
  ~hdlClient() { discard(); }

  std::string const& fileName() const { return fileName_; }
  downloadListener* listener() const { return listener_; }

  // Prepares the transfer; returns a failure text, or nothing.
  std::optional<std::string> begin(fs::path const& folder, std::string const& defaultHost, void* multi) {
    if (!hasAddress_) {
      host_ = listener_ && !listener_->downloadServer().empty() ? listener_->downloadServer() : defaultHost;
      url_ = "http://" + host_ + (path_.empty() ? "/" + escapeFileName(fileName_) : escapeAddressPath(path_));
    }
    // A name from the server is saved only as a relative path of plain
    // names, so that no download lands outside the lobby's folder, and
    // none holds a line break or another control character.
    if (fileName_.size() > kLongestAddress || !isPlainRelativePath(fileName_) ||
        std::any_of(fileName_.begin(), fileName_.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); }))
      return "Unrecoverable error - the download's file name " + inQuotes(fileName_) + " is not a plain name.\n";
    target_ = folder / fileName_;
    body_.emplace(target_.string());
    easy_ = curl_easy_init();
    if (!easy_)
      return std::string("Could not allocate memory for the download. Please close any other applications that are "
                         "running and restart the Lobby application.\n");
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, long(kMostRedirects));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Chunked bodies are decoded here, so that a last chunk ends the file
    // whether or not the server sends what may follow it.
    curl_easy_setopt(easy_, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &hdlClient::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &hdlClient::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    multi_ = multi;
    listing_ = kind_.listed ? phase::listing : phase::none;
    largest_ = listing_ == phase::listing ? kLongestListing : kind_.largest;
    followRedirects(listing_ != phase::listing);
    // The site keeps a file's listing beside it, named as the lobby keeps it.
    std::string listingUrl = programFiles::made(programFiles::madeName::listing, url_);
    curl_easy_setopt(easy_, CURLOPT_URL, (listing_ == phase::listing ? listingUrl : url_).c_str());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy_);
    return std::nullopt;
  }

  // A new poll: the body may take kMostBytesPerPoll again.
  void newPoll() {
    polled_ = 0;
    if (paused_) paused_ = false, curl_easy_pause(easy_, CURLPAUSE_CONT);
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
    body_.reset();
  }

  // Puts the finished body under its name (and a listed file's listing
  // beside it, where a listing from an earlier download of the name would
  // otherwise stay); returns a failure text or nothing.
  std::optional<std::string> keep() {
    fs::path listingPath = programFiles::made(programFiles::madeName::listing, target_.string());
    if (listed_) {
      if (received_ != listed_->size || hasher_.finish() != listed_->digest)
        return "Unrecoverable error - the file " + inQuotes(fileName_) +
               " does not match the digest and size the download server lists for it.\n";
      if (!programFiles::saveWhole(listingPath.string(), listingText_)) return kWriteError;
    } else if (listing_ == phase::body) {
      std::error_code error;
      fs::remove(listingPath, error);
      if (error) return kWriteError;
    }
    if (!body_->opened() && !openBody()) return kOpenError;
    if (body_->keep()) return std::nullopt;
    reportFolderInTheWay(target_);
    return kWriteError;
  }

 private:
  // A listed file's listing is fetched first, then its body (checked
  // against the listing when the server has one).
  enum class phase { none, listing, body };

  void splitAddress(std::string address) {
    std::string scheme = "http://";
    if (address.rfind("http://", 0) == 0) address.erase(0, 7);
    else if (startsWithNoCase(address, "https://")) scheme = "https://", address.erase(0, 8);
    address.resize(std::min(address.size(), kLongestAddress));
    size_t slash = address.find('/');
    host_ = address.substr(0, slash);
    path_ = slash == std::string::npos ? "/" : address.substr(slash);
    url_ = scheme + host_ + escapeAddressPath(path_);
  }

  // A file may have moved; its listing may not: a listing found elsewhere
  // is not the one the site keeps beside this file.
  void followRedirects(bool follow) { curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L); }

  bool openBody() {
    if (body_->open()) return true;
    reportFolderInTheWay(body_->partialPath());
    return false;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    return static_cast<hdlClient*>(self)->header(std::string_view(data, size * count)) ? size * count : 0;
  }
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto& client = *static_cast<hdlClient*>(self);
    // The rest waits for the next poll: the window is drawn in between.
    if (client.polled_ > 0 && client.polled_ + size * count > kMostBytesPerPoll)
      return client.paused_ = true, CURL_WRITEFUNC_PAUSE;
    client.polled_ += size * count;
    return client.body(data, size * count) ? size * count : 0;
  }

  // Each response (a redirect gives several) starts with its status line;
  // its blank line ends the headers, and only a final answer is judged.
  bool header(std::string_view line) {
    headerBytes_ += line.size();
    if (headerBytes_ > kMostHeaderBytes)
      return fail("Unrecoverable error - the download server sent more than " + std::to_string(kMostHeaderBytes) +
                  " bytes of headers.\n");
    if (line.rfind("HTTP/", 0) == 0) {
      status_ = 0, length_ = 0, typed_ = false, chunked_ = false;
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
    } else if (startsWithNoCase(line, "transfer-encoding:")) {
      chunked_ = strcasestr(std::string(line).c_str(), "chunked") != nullptr;
    } else if (line == "\r\n" || line == "\n") {
      return judgeAnswer();
    }
    return true;
  }

  bool judgeAnswer() {
    if (status_ < 200) return true;  // an interim answer
    // Only a listing counts as one: any other answer (a redirect, an
    // error, a part or no content, a page of the site's own) means the
    // site lists nothing, and the file is taken alone, as any download is.
    if (listing_ == phase::listing && (status_ != 200 || length_ > kLongestListing)) return noListing();
    if (status_ >= 300 && status_ < 400) return true;  // a redirect of the file itself, followed
    if (status_ == 404 || status_ == 410) return fail(notFound(host_));
    if (status_ >= 300)
      return fail("Unrecoverable error - the download server " + inQuotes(host_) + " answered with status " +
                  std::to_string(status_) + ".\n");
    if (length_ > largest_) return fail(tooLarge());
    if (listed_) total_ = listed_->size;
    else if (length_ > 0) total_ = length_;
    else if (!(hasAddress_ && typed_) && listing_ != phase::listing) return fail(notFound(host_));
    answered_ = true;
    return true;
  }

  bool body(char const* data, size_t size) {
    if (!answered_) return fail(kReceiveError);
    if (ended_) return false;  // whatever follows the last chunk is not wanted
    if (!chunked_) return write(data, size);
    switch (chunks_.feed(data, size, [this](char const* piece, size_t count) { return write(piece, count); })) {
      case chunkDecoder::result::more:
        return true;
      case chunkDecoder::result::ended:
        ended_ = true;
        return true;
      case chunkDecoder::result::bad:
        return fail(kBadData);
    }
    return true;
  }

  bool write(char const* data, size_t size) {
    // A body too long for a listing is some other page.
    if (listing_ == phase::listing && listingText_.size() + size > kLongestListing) return noListing();
    received_ += size;
    if (received_ > largest_) return fail(tooLarge());
    if (total_ > 0 && received_ > total_) return fail("Unrecoverable error - the download server sent corrupt data.\n");
    if (listing_ == phase::listing) return listingText_.append(data, size), true;
    if (listing_ == phase::body) hasher_.add(data, size);
    if (!body_->opened() && !openBody()) return fail(kOpenError);
    if (!body_->append(data, size)) return fail(kWriteError);
    return true;
  }

  std::string tooLarge() const {
    return "Unrecoverable error - the download server sent more than the " + std::to_string(largest_) +
           " bytes the file " + inQuotes(fileName_) + " may have.\n";
  }

  // The listing arrived, or the server has none: the body follows on the
  // same server, capped by the size listed when there is a listing, and
  // its answer is awaited for the silence limit. Returns a failure text or
  // nothing.
  std::optional<std::string> startBody(uint32_t now, uint32_t silenceMs) {
    if (!unlisted_) {
      // Text that is not a listing of this very file is no listing.
      listed_ = parsePackageListing(listingText_);
      std::string name = fs::path(fileName_).filename().string();
      if (listed_ && strcasecmp(listed_->name.c_str(), name.c_str()) != 0) listed_.reset();
      if (listed_ && listed_->size > kind_.largest)
        return "Unrecoverable error - the download server lists " + std::to_string(listed_->size) +
               " bytes for the file " + inQuotes(fileName_) + ", more than the " + std::to_string(kind_.largest) +
               " it may have.\n";
    }
    listing_ = phase::body;
    followRedirects(true);
    largest_ = listed_ ? listed_->size : kind_.largest;
    unlisted_ = false;
    status_ = 0, length_ = 0, total_ = 0, received_ = 0, reported_ = 0, progressSeen_ = 0, headerBytes_ = 0;
    deadline_ = now + silenceMs;
    answered_ = typed_ = chunked_ = ended_ = false;
    chunks_ = {};
    startMs_ = now, windowStartMs_ = now, windowStartBytes_ = 0;
    stage_ = stage::awaitingAnswer;
    CURLM* multi = static_cast<CURLM*>(multi_);
    curl_multi_remove_handle(multi, easy_);
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_multi_add_handle(multi, easy_);
    return std::nullopt;
  }

  // The whole download may take its base time and what its size needs at
  // the slowest rate; a stretch below the least rate ends it sooner.
  std::optional<std::string> tooSlow(uint32_t now, uint32_t windowMs) {
    uint64_t allowedMs = kind_.baseMs + largest_ * 1000 / kSlowestBytesPerSecond;
    if (uint64_t(uint32_t(now - startMs_)) > std::min<uint64_t>(allowedMs, INT32_MAX))
      return "Unrecoverable error - the download of " + inQuotes(fileName_) + " took longer than the " +
             std::to_string(allowedMs / 1000) + " seconds it may take.\n";
    if (uint32_t(now - windowStartMs_) < windowMs) return std::nullopt;
    if (received_ - windowStartBytes_ < kLeastBytesPerWindow && stage_ == stage::receiving)
      return "Unrecoverable error - the download server sent less than " + std::to_string(kLeastBytesPerWindow) +
             " bytes in " + std::to_string(windowMs / 1000) + " seconds.\n";
    windowStartMs_ = now, windowStartBytes_ = received_;
    return std::nullopt;
  }

  // Whether the answer under way passed the silence limit or its time.
  bool cutShort(uint32_t now, downloadTimeouts const& timeouts) {
    return (qSh::qTimer::notLater(deadline_, now) && deadline_ != now) || tooSlow(now, timeouts.slowWindowMs);
  }

  // The site has no listing of the file: its body is asked for alone.
  step withoutListing(uint32_t now, downloadTimeouts const& timeouts, step result) {
    unlisted_ = true;
    if (std::optional<std::string> failure = startBody(now, timeouts.silenceMs)) result.failure = *failure;
    return result;
  }

  // Whatever goes wrong with the answer to a listing only means the site
  // has none; the transfer stops there.
  bool noListing() {
    unlisted_ = true;
    return false;
  }

  bool fail(std::string text) {
    if (listing_ == phase::listing) return noListing();
    if (failure_.empty()) failure_ = std::move(text);
    return false;
  }

  friend class hdlQueue;

  std::string fileName_;
  bool hasAddress_ = false;
  downloadListener* listener_;
  downloadKind kind_;
  std::string host_, path_, url_;
  fs::path target_;
  // The body as it arrives, under its partial name until it is kept.
  std::optional<programFiles::partialFile> body_;
  CURL* easy_ = nullptr;
  void* multi_ = nullptr;

  phase listing_ = phase::none;
  std::string listingText_;
  std::optional<packageListing> listed_;
  bool unlisted_ = false;  // the server answered that it has no listing
  sha256Hasher hasher_;
  uint64_t largest_ = 0;
  chunkDecoder chunks_;
  size_t polled_ = 0;
  bool paused_ = false;

  long status_ = 0;
  uint64_t length_ = 0, total_ = 0, received_ = 0, reported_ = 0;
  uint64_t progressSeen_ = 0;  // received_ when the silence deadline last moved
  size_t headerBytes_ = 0;
  bool typed_ = false, answered_ = false, sizeTold_ = false, chunked_ = false, ended_ = false;
  std::string failure_;
  stage stage_ = stage::connecting;
  uint32_t deadline_ = 0, startMs_ = 0, windowStartMs_ = 0;
  uint64_t windowStartBytes_ = 0;
  bool timing_ = false;
};

hdlClient::step hdlClient::advance(uint32_t now, int curlResult, bool curlDone, downloadTimeouts const& timeouts) {
  step result;
  // Deadlines count from the first step, on the clock the steps are given.
  if (!timing_) timing_ = true, deadline_ = now + timeouts.connectMs, startMs_ = windowStartMs_ = now;
  // Only the body's bytes are progress: header lines, interim answers and
  // redirects go on being silence, so a request's answer must end its
  // headers within the silence limit, however it trickles them.
  bool progressed = received_ != progressSeen_;
  progressSeen_ = received_;
  if (stage_ == stage::connecting) {
    curl_off_t connected = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected > 0) {
      stage_ = stage::awaitingAnswer;
      deadline_ = now + timeouts.silenceMs;
    }
  }
  if (answered_ && stage_ != stage::receiving) stage_ = stage::receiving;
  if (answered_ && !sizeTold_ && listing_ != phase::listing) sizeTold_ = true, result.sized = true;
  if (received_ != reported_ && listing_ != phase::listing) reported_ = received_, result.progressed = true;
  if (progressed) deadline_ = now + timeouts.silenceMs;

  if (!failure_.empty()) {
    result.failure = failure_;
  } else if (unlisted_) {
    return withoutListing(now, timeouts, result);
  } else if (ended_ || (curlDone && curlResult == CURLE_OK && answered_ && (total_ == 0 || received_ == total_))) {
    if (listing_ != phase::listing) return result.finished = true, result;
    if (std::optional<std::string> failure = startBody(now, timeouts.silenceMs)) result.failure = *failure;
  } else if (curlDone && listing_ == phase::listing && curlResult != CURLE_COULDNT_RESOLVE_HOST &&
             curlResult != CURLE_COULDNT_CONNECT) {
    // An answer that ended without a listing (a redirect, a cut page) is
    // no listing either.
    return withoutListing(now, timeouts, result);
  } else if (curlDone) {
    if (curlResult == CURLE_COULDNT_RESOLVE_HOST)
      result.failure = "Could not find the download server " + inQuotes(host_) +
                       ". Please make sure you're correctly connected to the Internet.\n";
    else if (curlResult == CURLE_COULDNT_CONNECT)
      result.failure = "Unrecoverable error connecting to the download server " + inQuotes(host_) +
                       ". Please make sure you're connected to the Internet.\n";
    else if (answered_)
      result.failure = kBadData;  // a body cut short is a failure, not a file
    else
      result.failure = kReceiveError;
  } else if (listing_ == phase::listing && stage_ != stage::connecting && cutShort(now, timeouts)) {
    // A listing's answer that stalls or crawls is no listing: the site
    // answered, and only the package itself must come in time.
    return withoutListing(now, timeouts, result);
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
  } else if (std::optional<std::string> slow = tooSlow(now, timeouts.slowWindowMs)) {
    result.failure = *slow;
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

bool hdlQueue::startDownload(std::string const& fileName, std::string const* address, downloadListener* listener,
                             downloadKind const& kind) {
  if (!queue_.empty() && sameNameNoCase(queue_.front()->fileName(), fileName)) return true;
  queue_.push_back(std::make_unique<hdlClient>(fileName, address, listener, kind));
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
  head->newPoll();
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
