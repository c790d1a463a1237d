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

// The folder the encodings' data files are read from. By default the folder
// "encodings" next to the shared object (or program) that holds this code.
// An encoding already loaded stays loaded. An empty path restores the default.
void set_encoding_directory(std::string path);

// The folder currently used for loading.
std::string encoding_directory();

// Reads the named encoding from directory afresh, every file included, and
// does not keep it: tests use it to see load failures, benchmarks to time a
// first load.
Result<std::unique_ptr<Encoding>, std::string> load_encoding(const std::string& directory, std::string_view name);

}  // namespace quillmere::tokens
