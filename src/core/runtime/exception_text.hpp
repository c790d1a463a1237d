#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace quillmere::runtime {

// The what() text of an exception that escaped a task, for error values.
std::string exception_text(std::exception_ptr error);

// The one report the core writes by itself: an exception that escaped where
// no caller can receive it (a detached task, a handler on a worker thread).
void report_escaped_exception(std::string_view where, std::exception_ptr error);

}  // namespace quillmere::runtime
