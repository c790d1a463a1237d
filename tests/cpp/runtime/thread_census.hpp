#pragma once
// What the process's threads are called right now, read from /proc (Linux).
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::testing {

inline bool can_list_threads() { return std::filesystem::exists("/proc/self/task"); }

inline std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

inline std::size_t threads_named(const std::string& name) {
  std::size_t n = 0;
  for (const auto& each : thread_names()) n += each == name;
  return n;
}

// A joined thread can still be listed for a moment: the kernel wakes the
// joiner before it removes the thread's entry. Waits up to 5 s for `done`.
template <class Predicate>
bool eventually(Predicate done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quillmere::testing
