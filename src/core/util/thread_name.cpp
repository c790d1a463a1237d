#include "util/thread_name.hpp"

#include <pthread.h>

namespace quillmere::util {

namespace {

#if defined(__APPLE__)
constexpr std::size_t kMaxNameBytes = 63;  // MAXTHREADNAMESIZE - 1
#else
constexpr std::size_t kMaxNameBytes = 15;  // TASK_COMM_LEN - 1 on Linux
#endif

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string os_thread_name(std::string_view name) {
  if (name.size() <= kMaxNameBytes) return std::string(name);
  std::size_t cut = kMaxNameBytes;
  while (cut > 0 && is_utf8_continuation(name[cut])) --cut;
  return std::string(name.substr(0, cut));
}

void name_current_thread(std::string_view name) {
  const std::string fitted = os_thread_name(name);
#if defined(__APPLE__)
  pthread_setname_np(fitted.c_str());
#elif defined(__linux__)
  pthread_setname_np(pthread_self(), fitted.c_str());
#else
  (void)fitted;  // no portable way to name a thread here
#endif
}

}  // namespace quillmere::util
