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

template <class Record>
std::string checksum_of(const Record& record) {
  std::string& text = scratch_buffer();
  append_json(text, record);
  return sha256_hex(text);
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
  return sha256_hex(text);
}

}  // namespace quillmere::records
