#include "http/transfer_driver.hpp"

#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/runtime.hpp"
#include "util/thread_name.hpp"

namespace quillmere::http {

namespace {

class TransferDriver {
 public:
  explicit TransferDriver(std::string thread_name) {
    if (!multi_.valid()) return;
    thread_ = std::thread([this, name = std::move(thread_name)] {
      util::name_current_thread(name);
      run();
    });
    // The driver lives as long as the process (see driver()), and so does its thread.
    thread_.detach();
  }

  bool running() const { return multi_.valid(); }

  void start(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(transfer));
    }
    multi_.wake_up();
  }

 private:
  void run() {
    std::vector<std::shared_ptr<Transfer>> arrived;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        arrived.swap(incoming_);
      }
      for (auto& transfer : arrived) {
        Transfer* key = transfer.get();
        if (!multi_.add(*transfer)) {
          wake_owner(std::move(transfer));
          continue;
        }
        active_.emplace(key, std::move(transfer));
      }
      arrived.clear();
      for (Transfer* finished : multi_.step()) {
        auto found = active_.find(finished);
        if (found == active_.end()) continue;
        std::shared_ptr<Transfer> transfer = std::move(found->second);
        active_.erase(found);
        wake_owner(std::move(transfer));
      }
    }
  }

  static void wake_owner(std::shared_ptr<Transfer> transfer) {
    runtime::Wake wake = std::move(transfer->wake);
    transfer.reset();  // the awaiting task owns what is left
    wake();
  }

  MultiHandle multi_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active_;  // the driver's thread alone
};

TransferDriver* driver() {
  // Never destroyed: transfers may be in flight while the process exits,
  // and the driver's thread must not meet a destroyed multi handle.
  static TransferDriver* const instance = [] {
    const runtime::Runtime* runtime = runtime::Runtime::current();
    return new TransferDriver(runtime ? runtime->options().thread_name : runtime::RuntimeOptions{}.thread_name);
  }();
  return instance;
}

}  // namespace

void perform_here(Transfer& transfer) {
  thread_local MultiHandle multi;  // the calling thread's own
  if (!multi.add(transfer)) return;
  // The handle's one transfer: each step waits for curl as long as needed.
  while (multi.step().empty()) {
  }
}

std::optional<HttpError> start_driver() {
  if (!curl_ready() || !driver()->running()) {
    return HttpError{HttpError::Kind::Build, "could not start the HTTP transfer driver"};
  }
  return std::nullopt;
}

void start_transfer(std::shared_ptr<Transfer> transfer) { driver()->start(std::move(transfer)); }

}  // namespace quillmere::http
