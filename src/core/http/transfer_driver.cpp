#include "http/transfer_driver.hpp"

#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/runtime.hpp"
#include "runtime/thread_name.hpp"

namespace quillmere::http {

namespace {

// Connections kept open for reuse, across every client of the process.
constexpr long kCachedConnections = 64;
// How long the thread sleeps in curl_multi_poll when nothing wakes it; a new
// transfer wakes it at once, so this only bounds curl's own timer checks.
constexpr int kPollMilliseconds = 1000;

class TransferDriver {
 public:
  explicit TransferDriver(std::string thread_name) {
    multi_ = curl_multi_init();
    if (!multi_) return;
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kCachedConnections);
    thread_ = std::thread([this, name = std::move(thread_name)] {
      runtime::name_current_thread(name);
      run();
    });
    // The driver lives as long as the process (see driver()), and so does its thread.
    thread_.detach();
  }

  bool running() const { return multi_ != nullptr; }

  void start(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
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
        CURL* easy = transfer->easy;
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
          complete(std::move(transfer), CURLE_OUT_OF_MEMORY);
          continue;
        }
        active_.emplace(easy, std::move(transfer));
      }
      arrived.clear();
      int still_running = 0;
      curl_multi_perform(multi_, &still_running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi_, easy);
        auto found = active_.find(easy);
        if (found == active_.end()) continue;
        std::shared_ptr<Transfer> transfer = std::move(found->second);
        active_.erase(found);
        complete(std::move(transfer), result);
      }
      curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }

  static void complete(std::shared_ptr<Transfer> transfer, CURLcode result) {
    transfer->finish(result);
    runtime::Wake wake = std::move(transfer->wake);
    transfer.reset();  // the awaiting task owns what is left
    wake();
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // the driver's thread alone
};

// The calling thread's own multi handle, for perform_here.
class LocalMulti {
 public:
  LocalMulti() : multi_(curl_multi_init()) {
    if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kCachedConnections);
  }
  ~LocalMulti() {
    if (multi_) curl_multi_cleanup(multi_);
  }
  LocalMulti(const LocalMulti&) = delete;
  LocalMulti& operator=(const LocalMulti&) = delete;

  void perform(Transfer& transfer) {
    if (!multi_ || curl_multi_add_handle(multi_, transfer.easy) != CURLM_OK) {
      transfer.finish(CURLE_OUT_OF_MEMORY);
      return;
    }
    for (;;) {
      int still_running = 0;
      curl_multi_perform(multi_, &still_running);
      int left = 0;
      CURLMsg* message = curl_multi_info_read(multi_, &left);
      if (message && message->msg == CURLMSG_DONE) {
        transfer.finish(message->data.result);
        break;
      }
      curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    curl_multi_remove_handle(multi_, transfer.easy);
  }

 private:
  CURLM* multi_;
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

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

void perform_here(Transfer& transfer) {
  thread_local LocalMulti multi;
  multi.perform(transfer);
}

std::optional<HttpError> start_driver() {
  if (!curl_ready() || !driver()->running()) {
    return HttpError{HttpError::Kind::Build, "could not start the HTTP transfer driver"};
  }
  return std::nullopt;
}

void start_transfer(std::shared_ptr<Transfer> transfer) { driver()->start(std::move(transfer)); }

}  // namespace quillmere::http
