#pragma once
// The one thread of the process that moves HTTP transfers: it runs a curl
// multi handle, so every connection lives in one cache and is reused by the
// next request to the same place, and a task waiting for a reply holds no
// thread. The thread starts with the first transfer and carries the name of
// the runtime that started it.
#include <memory>

#include "http/transfer.hpp"

namespace quillmere::http {

// Sets up libcurl for the process once; false when it cannot be.
bool curl_ready();

// Starts the driver's thread if it is not running yet; the error when it
// cannot be started.
std::optional<HttpError> start_driver();

// Hands `transfer`, whose Wake is set, to the running driver. When curl is
// done with it the driver calls Transfer::finish and then the Wake, and
// lets go of it. The caller must not touch anything the woken task owns
// once this is called: the task may already run on another thread.
void start_transfer(std::shared_ptr<Transfer> transfer);

}  // namespace quillmere::http
