#include "util/argument_check.hpp"

#include "util/url_host.hpp"

namespace quillmere {

Result<void, ArgumentError> refuse_nul(std::string_view argument, std::string_view value) {
  if (value.find('\0') != std::string_view::npos) {
    return fail(ArgumentError{std::string(argument), "must not contain a NUL byte"});
  }
  return {};
}

Result<void, ArgumentError> check_server_url(std::string_view argument, std::string_view url) {
  if (auto nul = refuse_nul(argument, url); !nul) return nul;
  const auto host = url_host(url);
  // The URL itself is not quoted: it may carry credentials.
  if (host && host->empty()) return fail(ArgumentError{std::string(argument), "names no host"});
  return {};
}

}  // namespace quillmere
