#pragma once
// The error kinds of storage and replay, which several layers share (the
// replay engine reports storage failures). Each is a tagged value with a
// payload text and a fixed display text per kind; only the Python layer turns
// them into exceptions.
#include <string>
#include <vector>

namespace quillmere {

struct StorageError {
  enum class Kind { NotFound, Connection, Serialization, PermissionDenied, QuotaExceeded, InvalidQuery, Io };
  Kind kind;
  std::string message;  // empty for QuotaExceeded

  static StorageError not_found(std::string m) { return {Kind::NotFound, std::move(m)}; }
  static StorageError connection(std::string m) { return {Kind::Connection, std::move(m)}; }
  static StorageError serialization(std::string m) { return {Kind::Serialization, std::move(m)}; }
  static StorageError permission_denied(std::string m) { return {Kind::PermissionDenied, std::move(m)}; }
  static StorageError quota_exceeded() { return {Kind::QuotaExceeded, {}}; }
  static StorageError invalid_query(std::string m) { return {Kind::InvalidQuery, std::move(m)}; }
  static StorageError io(std::string m) { return {Kind::Io, std::move(m)}; }

  std::string display() const;
};

// One broken rule of a replay policy.
struct PolicyViolation {
  std::string rule_name;
  std::string field;
  std::string expected;
  std::string actual;
  std::string message;
  bool operator==(const PolicyViolation&) const = default;
};

struct ReplayError {
  enum class Kind { SnapshotNotFound, Storage, Execution, PolicyViolations };
  Kind kind;
  std::string message;                      // all kinds but PolicyViolations
  std::vector<PolicyViolation> violations;  // PolicyViolations only

  static ReplayError snapshot_not_found(std::string m) { return {Kind::SnapshotNotFound, std::move(m), {}}; }
  static ReplayError storage(std::string m) { return {Kind::Storage, std::move(m), {}}; }
  static ReplayError execution(std::string m) { return {Kind::Execution, std::move(m), {}}; }
  static ReplayError policy_violations(std::vector<PolicyViolation> v) {
    return {Kind::PolicyViolations, {}, std::move(v)};
  }

  std::string display() const;
};

// The debug form of a violation list: [PolicyViolation { rule_name: "..", ... }, ...]
std::string debug_violation_list(const std::vector<PolicyViolation>& violations);

}  // namespace quillmere
