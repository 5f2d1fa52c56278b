// The lobby's download queue on a fast loopback server: how long one step
// of the queue (one 5 ms timer pop on the user-interface thread) takes at
// the longest and at the 99th percentile, and the rate the download still
// reaches; and the same steps against a server that sends 5-byte header
// lines as fast as the socket takes them, and never a body. A step longer
// than a frame (16.7 ms) would hold the window's drawing back.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "httpDownload.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr size_t kBodySize = 64 << 20;

// What the server answers every connection with, as fast as the socket
// takes it.
enum class answer { body, endlessHeaders };

class loopbackServer {
 public:
  explicit loopbackServer(answer kind) : kind_(kind) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~loopbackServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    std::vector<char> body(kBodySize, 'x');
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) +
                       "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (kind_ == answer::endlessHeaders) {
      head = "HTTP/1.1 200 OK\r\n";
      for (size_t at = 0; at + 5 <= body.size(); at += 5) std::copy_n("X:1\r\n", 5, &body[at]);
    }
    for (;;) {
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      ::recv(client, request, sizeof request, 0);
      ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
      for (size_t sent = 0; sent < body.size();) {
        ssize_t n = ::send(client, body.data() + sent, body.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
      }
      ::close(client);
    }
  }

  answer kind_;
  int listener_ = -1, port_ = 0;
  std::thread thread_;
};

struct quietListener : lobbyClientNS::downloadListener {
  void downloadComplete(std::string const&) override { done = true; }
  void downloadFailed(std::string const&, std::string const&) override { done = true; }
  void downloadSize(std::string const&, uint64_t) override {}
  void downloadProgress(std::string const&, uint64_t) override {}
  void downloadStarted(std::string const&) override {}
  bool done = false;
};

void BM_DownloadSteps(benchmark::State& state) {
  loopbackServer server(answer(state.range(0)));
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-download-XXXXXX").string();
  std::filesystem::path folder = ::mkdtemp(pattern.data());
  std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/big.bin";
  constexpr lobbyClientNS::downloadKind kAnyFile{uint64_t(1) << 30, 30000, false};
  double longestMs = 0, totalSeconds = 0;
  std::vector<double> stepsMs;
  for (auto _ : state) {
    lobbyClientNS::hdlQueue queue(folder, "127.0.0.1");
    quietListener listener;
    queue.startDownload("big.bin", &address, &listener, kAnyFile);
    auto began = clock_type::now();
    while (queue.busy()) {
      auto start = clock_type::now();
      queue.poll(uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count()));
      stepsMs.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
      longestMs = std::max(longestMs, stepsMs.back());
    }
    totalSeconds += std::chrono::duration<double>(clock_type::now() - began).count();
    std::filesystem::remove(folder / "big.bin");
  }
  std::filesystem::remove_all(folder);
  std::sort(stepsMs.begin(), stepsMs.end());
  state.counters["longest_step_ms"] = longestMs;
  state.counters["p99_step_ms"] = stepsMs.empty() ? 0 : stepsMs[stepsMs.size() * 99 / 100];
  if (answer(state.range(0)) == answer::body)
    state.counters["MB_per_s"] = double(kBodySize) * double(state.iterations()) / totalSeconds / 1e6;
}
// server: 0 a 64 MB body, 1 endless header lines.
BENCHMARK(BM_DownloadSteps)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
