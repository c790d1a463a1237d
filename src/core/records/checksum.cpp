#include "records/checksum.hpp"

#include "json/writer.hpp"
#include "records/json_form.hpp"
#include "util/sha256.hpp"

namespace quillmere::records {
namespace {

// Builders run this on every change; one buffer per thread spares the
// allocation of a fresh text each time.
std::string& scratch_buffer() {
  thread_local std::string buffer;
  buffer.clear();
  return buffer;
}

// Hashes the buffer, then lets go of it if one huge record grew it, so that a
// thread does not keep that much memory for good.
std::string hash_and_release(std::string& text) {
  std::string digest = sha256_hex(text);
  constexpr size_t kKept = 256 * 1024;
  if (text.capacity() > kKept) std::string().swap(text);
  return digest;
}

template <class Record>
std::string checksum_of(const Record& record) {
  std::string& text = scratch_buffer();
  append_json(text, record);
  return hash_and_release(text);
}

}  // namespace

// An empty result (SHA-256 unavailable) leaves the stored checksum as it was.
std::string compute_checksum(const DecisionSnapshot& decision) { return checksum_of(decision); }
std::string compute_checksum(const Snapshot& snapshot) { return checksum_of(snapshot); }

std::string fingerprint(const DecisionSnapshot& decision) {
  std::string& text = scratch_buffer();
  text += decision.function_name;
  for (const Input& input : decision.inputs) {
    text += input.name;
    json::append_value(text, input.value);
  }
  if (decision.model_parameters) text += decision.model_parameters->model_name;
  return hash_and_release(text);
}

namespace {

// A checksum that could not be computed leaves the old one.
template <class Record>
void refresh_checksum(Record& record) {
  std::string sum = compute_checksum(record);
  if (!sum.empty()) record.metadata.checksum = std::move(sum);
}

}  // namespace

// The records' own hashing members live here, by the JSON form they hash, so
// that snapshot.cpp needs neither this file nor the JSON form.
void DecisionSnapshot::update_checksum() { refresh_checksum(*this); }

std::string DecisionSnapshot::fingerprint() const { return records::fingerprint(*this); }

void Snapshot::update_checksum() { refresh_checksum(*this); }

}  // namespace quillmere::records
