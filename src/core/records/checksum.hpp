#pragma once
// The two hashes of the records, both SHA-256 of their JSON text.
#include <string>

#include "records/snapshot.hpp"

namespace quillmere::records {

// SHA-256 of the record's compact JSON, checksum member as it stands now, as
// 64 lowercase hex digits. update_checksum() stores this value, which makes the
// checksum a chain over the record's history.
std::string compute_checksum(const DecisionSnapshot& decision);
std::string compute_checksum(const Snapshot& snapshot);

// SHA-256 over function_name, then each input's name and the JSON text of its
// value, then the model name if any; no separators between the pieces.
std::string fingerprint(const DecisionSnapshot& decision);

}  // namespace quillmere::records
