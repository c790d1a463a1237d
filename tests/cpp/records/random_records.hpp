#pragma once
// Seeded random records covering every field kind: texts with escapes and
// non-ASCII letters, nested JSON values, floats of every size (not finite
// ones included), optional parts present or absent.
#include <bit>
#include <cstring>
#include <limits>
#include <random>

#include "records/snapshot.hpp"

namespace quillmere::records::testing {

class RandomRecords {
 public:
  explicit RandomRecords(uint64_t seed) : rng_(seed) {}

  DecisionSnapshot decision() {
    DecisionSnapshot d;
    d.metadata = metadata();
    d.context = context();
    d.function_name = text();
    if (coin()) d.module_name = text();
    for (int i = below(4); i > 0; --i) d.inputs.emplace_back(text(), value(3), text());
    for (int i = below(4); i > 0; --i) d.outputs.push_back(output());
    if (coin()) d.model_parameters = model();
    if (coin()) d.execution_time_ms = f64(true);
    if (coin()) d.error = text();
    if (coin()) d.error_type = text();
    if (coin()) d.scorecard = scorecard();
    if (coin()) d.experiment = experiment();
    if (coin()) d.agent = agent();
    if (coin()) d.hardware = hardware();
    d.tags = text_map();
    return d;
  }

  Snapshot snapshot() {
    Snapshot s;
    s.metadata = metadata();
    for (int i = below(3); i > 0; --i) s.decisions.push_back(decision());
    s.snapshot_type = static_cast<SnapshotType>(below(3));
    return s;
  }

  json::Value value(int depth) {
    switch (below(depth > 0 ? 8 : 6)) {
      case 0: return nullptr;
      case 1: return coin();
      case 2: return static_cast<uint64_t>(rng_() >> below(64));
      case 3: return -static_cast<int64_t>(rng_() >> (1 + below(63))) - 1;
      case 4: return f64(false);
      case 5: return text();
      case 6: {
        json::Array array;
        for (int i = below(4); i > 0; --i) array.push_back(value(depth - 1));
        return array;
      }
      default: {
        json::Object object;
        for (int i = below(4); i > 0; --i) object.insert_or_assign(text(), value(depth - 1));
        return object;
      }
    }
  }

  int below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool coin() { return rng_() & 1; }

 private:
  SnapshotMetadata metadata() {
    SnapshotMetadata m;
    for (auto& b : m.snapshot_id.bytes) b = static_cast<uint8_t>(rng_());
    // Any second from 0000-01-01 to 9999-12-31, with 0, 3, 6 or 9 digits of fraction.
    m.timestamp.seconds = -62167219200 + static_cast<int64_t>(rng_() % 315537897600ull);
    static constexpr uint32_t kUnits[] = {1'000'000'000, 1'000'000, 1'000, 1};
    uint32_t unit = kUnits[below(4)];
    m.timestamp.nanoseconds = unit == 1'000'000'000 ? 0 : static_cast<uint32_t>(rng_() % (1'000'000'000 / unit)) * unit;
    m.schema_version = text();
    m.sdk_version = text();
    if (coin()) m.created_by = text();
    if (coin()) m.checksum = text();
    return m;
  }

  ExecutionContext context() {
    ExecutionContext c;
    if (coin()) c.runtime_version = text();
    c.dependencies = text_map();
    if (coin()) c.random_seed = static_cast<int64_t>(rng_());
    c.environment_variables = text_map();
    c.hardware_info = value_map();
    return c;
  }

  Output output() {
    Output o(text(), value(3), text());
    if (coin()) o.confidence = coin() ? f64(true) : static_cast<double>(rng_() % 1001) / 1000;
    o.schema_version = text();
    return o;
  }

  ModelParameters model() {
    ModelParameters p(text());
    if (coin()) p.model_version = text();
    if (coin()) p.provider = text();
    p.parameters = value_map();
    p.hyperparameters = value_map();
    if (coin()) p.weights_hash = text();
    return p;
  }

  Scorecard scorecard() {
    Scorecard s;
    for (int i = below(4); i > 0; --i) s.metrics.insert_or_assign(text(), f64(true));
    for (int i = below(4); i > 0; --i) s.weights.insert_or_assign(text(), f64(true));
    s.metadata = value_map();
    return s;
  }

  ExperimentMetadata experiment() {
    ExperimentMetadata e(text(), static_cast<uint32_t>(rng_()), static_cast<uint32_t>(rng_()));
    e.tags = text_map();
    return e;
  }

  AgentMetadata agent() {
    AgentMetadata a(text(), text());
    if (coin()) a.handoff_from = text();
    for (int i = below(3); i > 0; --i) {
      ToolCallMetadata call(text(), text(), text());
      if (coin()) call.result = text();
      a.tool_calls.push_back(call);
    }
    a.metadata = value_map();
    return a;
  }

  HardwareMetadata hardware() {
    HardwareMetadata h(text(), text());
    uint32_t bits = static_cast<uint32_t>(rng_());
    std::memcpy(&h.vram_gb, &bits, sizeof bits);
    h.compute_units = static_cast<uint32_t>(rng_());
    h.provider = text();
    h.metadata = value_map();
    return h;
  }

  // Any bit pattern, so every exponent and subnormals come up; not-finite
  // ones only where the field allows them.
  double f64(bool non_finite_allowed) {
    for (;;) {
      double v = std::bit_cast<double>(static_cast<uint64_t>(rng_()));
      if (below(8) == 0) v = static_cast<double>(below(2000)) / 8;  // short, whole and halves
      if (non_finite_allowed || std::isfinite(v)) return v;
    }
  }

  std::string text() {
    static constexpr std::string_view kPieces[] = {
        "a", "b", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\r", "\b", "\f", std::string_view("\0", 1),
        "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "key", "u0041"};
    std::string out;
    for (int i = below(9); i > 0; --i) out += kPieces[below(std::size(kPieces))];
    return out;
  }

  Map<std::string> text_map() {
    Map<std::string> map;
    for (int i = below(4); i > 0; --i) map.insert_or_assign(text(), text());
    return map;
  }

  Map<json::Value> value_map() {
    Map<json::Value> map;
    for (int i = below(3); i > 0; --i) map.insert_or_assign(text(), value(2));
    return map;
  }

  std::mt19937_64 rng_;
};

}  // namespace quillmere::records::testing
