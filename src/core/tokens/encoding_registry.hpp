#pragma once
// Loads each encoding once per process, on first use, and keeps it.
#include <memory>
#include <string>
#include <string_view>

#include "tokens/encoding.hpp"
#include "util/result.hpp"

namespace quillmere::tokens {

// The named encoding (one of the five published ones), loading it from the
// encoding directory if this is its first use. Safe from any thread; a
// failed load is retried on the next call.
Result<const Encoding*, std::string> encoding_by_name(std::string_view name);

// The folder currently used for loading (see set_encoding_directory; an
// empty path there restores the default).
std::string encoding_directory();

// Reads the named encoding from directory afresh, every file included, and
// does not keep it: tests use it to see load failures, benchmarks to time a
// first load.
Result<std::unique_ptr<Encoding>, std::string> load_encoding(const std::string& directory, std::string_view name);

}  // namespace quillmere::tokens
