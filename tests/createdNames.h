// The names made below a folder while a test watches it: every file or
// folder created in it or in a folder below it, or renamed onto a name
// there, also one removed again at once (a temporary), as its path
// relative to the folder. It tells what writers really make, whatever
// code names their files. A folder made while watching is watched from
// when its making is read, so the folders a writer writes into are best
// made before it runs.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

class createdNames {
 public:
  explicit createdNames(std::filesystem::path folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), folder_(std::move(folder)) {
    watch({});
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder_))
      if (entry.is_directory() && !entry.is_symlink()) watch(entry.path().lexically_relative(folder_));
  }
  ~createdNames() {
    if (fd_ >= 0) ::close(fd_);
  }
  createdNames(createdNames const&) = delete;
  createdNames& operator=(createdNames const&) = delete;

  bool watching() const { return fd_ >= 0 && !watches_.empty(); }

  // Every name made since the watch began.
  std::set<std::string> const& names() {
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got;) {
        auto const* event = reinterpret_cast<inotify_event const*>(at);
        at += sizeof(inotify_event) + event->len;
        auto folder = watches_.find(event->wd);
        if (folder == watches_.end() || event->len == 0) continue;
        std::filesystem::path made = folder->second / event->name;
        names_.insert(made.generic_string());
        if (event->mask & IN_ISDIR) watch(made);
      }
    return names_;
  }

 private:
  void watch(std::filesystem::path const& relative) {
    int wd = ::inotify_add_watch(fd_, (folder_ / relative).c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    if (wd >= 0) watches_[wd] = relative;
  }

  int fd_;
  std::filesystem::path folder_;
  std::map<int, std::filesystem::path> watches_;
  std::set<std::string> names_;
};
