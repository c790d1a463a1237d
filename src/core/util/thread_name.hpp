#pragma once
#include <string>
#include <string_view>

namespace quillmere::util {

// The longest prefix of `name` that the OS accepts as a thread name (Linux
// keeps 15 bytes; "quillmere-python" becomes "quillmere-pytho"). The cut never
// splits a UTF-8 sequence.
std::string os_thread_name(std::string_view name);

// Names the calling thread os_thread_name(name). Naming is cosmetic, so a
// refusal by the OS is ignored.
void name_current_thread(std::string_view name);

}  // namespace quillmere::util
