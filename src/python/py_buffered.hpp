#pragma once
// The Python class BufferedBackend: a writer task in front of a SqliteBackend
// or a LakeFSBackend.
#include <memory>

#include "binding/class_declaration.hpp"
#include "storage/buffered_backend.hpp"

namespace quillmere::python {

// The object's value: a share of the core backend, whose writer task ends
// when the last share goes.
struct BufferedHandle {
  std::shared_ptr<storage::BufferedBackend> backend;
};

QUILL_CLASS(BufferedHandle, "BufferedBackend", "(backend, buffer_size)");

}  // namespace quillmere::python
