#include "runtime/exception_text.hpp"

#include <cstdio>

namespace quillmere::runtime {

std::string exception_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void report_escaped_exception(std::string_view where, std::exception_ptr error) {
  const std::string text = exception_text(error);
  std::fprintf(stderr, "quillmere_ai: internal failure in %.*s: %s\n", static_cast<int>(where.size()), where.data(),
               text.c_str());
  std::fflush(stderr);
}

}  // namespace quillmere::runtime
