#include "records/parts.hpp"

#include <cmath>

namespace quillmere::records {

json::Value Output::to_json_value() const {
  json::Object object;
  object.reserve(5);
  object.emplace("name", name);
  object.emplace("value", value);
  object.emplace("data_type", data_type);
  // A JSON value is always finite: a NaN confidence is written as null.
  if (confidence && std::isfinite(*confidence)) object.emplace("confidence", *confidence);
  else object.emplace("confidence", nullptr);
  object.emplace("schema_version", schema_version);
  return object;
}

json::Value outputs_to_json_array(const std::vector<Output>& outputs) {
  json::Array array;
  array.reserve(outputs.size());
  for (const Output& output : outputs) array.push_back(output.to_json_value());
  return array;
}

double Scorecard::composite_score() const {
  if (metrics.empty()) return 0.0;
  double weighted_sum = 0.0;
  double weight_sum = 0.0;
  if (weights.empty()) {
    for (const auto& [name, value] : metrics) weighted_sum += value;
    return weighted_sum / static_cast<double>(metrics.size());
  }
  for (const auto& [name, value] : metrics) {
    auto found = weights.find(name);
    double weight = found == weights.end() ? 1.0 : found->second;
    weighted_sum += value * weight;
    weight_sum += weight;
  }
  return weight_sum == 0.0 ? 0.0 : weighted_sum / weight_sum;
}

}  // namespace quillmere::records
