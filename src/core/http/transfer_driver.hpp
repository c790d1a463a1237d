#pragma once
// What moves HTTP transfers. Tasks on the runtime's workers hand theirs to
// the one driver thread of the process, which runs a MultiHandle
// (transfer.hpp), so a waiting task holds no worker. The thread starts with
// the first such transfer and carries the name of the runtime that started
// it.
//
// A thread waiting in block_on moves its own transfer itself (perform_here),
// on a multi handle of its own (the table in runtime/runtime.hpp). Either
// way a multi handle keeps its connections and reuses them for the next
// request to the same place.
#include <memory>

#include "http/transfer.hpp"

namespace quillmere::http {

// Runs `transfer` to its end on the calling thread, then calls
// Transfer::finish (its Wake is not used).
void perform_here(Transfer& transfer);

// Starts the driver's thread if it is not running yet; the error when it
// cannot be started.
std::optional<HttpError> start_driver();

// Hands `transfer`, whose Wake is set, to the running driver. When curl is
// done with it the driver calls Transfer::finish and then the Wake, and
// lets go of it. The caller must not touch anything the woken task owns
// once this is called: the task may already run on another thread.
void start_transfer(std::shared_ptr<Transfer> transfer);

}  // namespace quillmere::http
