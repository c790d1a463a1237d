#pragma once
// Arguments refused before anything is built or sent: the caller's fault,
// which the Python layer reports as ValueError naming the argument.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillmere {

struct ArgumentError {
  std::string argument;  // the parameter's name, as Python callers know it
  std::string problem;   // "must not contain a NUL byte"

  std::string display() const { return argument + " " + problem; }
};

// A NUL would end the text where the C libraries underneath read it (a URL
// handed to libcurl stops there), so the request would reach another name
// than the one given.
Result<void, ArgumentError> refuse_nul(std::string_view argument, std::string_view value);

// A server URL: no NUL, and when it names a scheme ("scheme://"), a host
// after it. "http://" alone would otherwise be joined with the path that
// follows ("http:///api/...") and read as the host "api".
Result<void, ArgumentError> check_server_url(std::string_view argument, std::string_view url);

}  // namespace quillmere
