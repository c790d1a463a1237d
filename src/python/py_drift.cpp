#include "py_drift.hpp"

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"

namespace quillmere::python {
namespace {

using drift::DriftCalculator;
using drift::DriftMetrics;

DriftMetrics calculate_drift(const DriftCalculator& calculator, std::vector<std::string> outputs) {
  return calculator.calculate_drift(outputs);
}

// The core clamps; from Python a threshold outside [0, 1] (or NaN) is refused.
PyResult<std::nullptr_t> set_threshold(DriftCalculator& calculator, double threshold) {
  if (!(threshold >= 0.0 && threshold <= 1.0)) {
    return raise(PyExc_ValueError, "Similarity threshold must be between 0.0 and 1.0");
  }
  calculator.with_similarity_threshold(threshold);
  return nullptr;
}

double threshold(const DriftCalculator& calculator) { return calculator.similarity_threshold(); }
std::string calculator_repr(const DriftCalculator& calculator) { return calculator.representation(); }

// The count of outliers, not of outputs: what the metrics have always reported.
size_t total_samples(const DriftMetrics& m) { return m.outliers.size(); }
std::string_view consensus_confidence(const DriftMetrics& m) { return drift::confidence_name(m.consensus_confidence); }
// The calculator is asked for but not consulted: the bounds are fixed.
std::string_view get_status(const DriftMetrics& m, const DriftCalculator&) { return m.status(); }
std::string metrics_repr(const DriftMetrics& m) { return m.representation(); }

PyResult<Ref> metrics_to_dict(const DriftMetrics& m) {
  return DictBuilder()
      .set("consistency_score", m.consistency_score)
      .set("agreement_rate", m.agreement_rate)
      .set("drift_score", m.drift_score)
      .set("consensus_output", m.consensus_output)
      .set("outliers", m.outliers)
      .set("consensus_confidence", consensus_confidence(m))
      .set("total_samples", total_samples(m))
      .finish();
}

}  // namespace

// ---- DriftCalculator -------------------------------------------------------------

ClassSlots ClassInfo<DriftCalculator>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"calculate_drift", &calculate_drift, "outputs">(), "Calculate drift from list of outputs"),
      with_doc(method<"with_similarity_threshold", &set_threshold, "threshold">(), "Set similarity threshold"),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"similarity_threshold", &threshold, "Get similarity threshold">(),
                                     end_of_properties()};
  return {.tp_new = constructor_of<DriftCalculator()>,
          .repr = &representation<&calculator_repr>,
          .methods = methods,
          .properties = properties};
}

// ---- DriftMetrics ----------------------------------------------------------------

ClassSlots ClassInfo<DriftMetrics>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"get_status", &get_status, "calculator">(), "Calculate and get drift status"),
      with_doc(method<"to_dict", &metrics_to_dict>(), "Convert to dictionary"),
      end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"consistency_score", &DriftMetrics::consistency_score, "Get consistency score">(),
      property<"agreement_rate", &DriftMetrics::agreement_rate, "Get agreement rate">(),
      property<"drift_score", &DriftMetrics::drift_score, "Get drift score">(),
      property<"consensus_output", &DriftMetrics::consensus_output, "Get consensus output">(),
      property<"outliers", &DriftMetrics::outliers, "Get outliers as list of indices">(),
      property<"total_samples", &total_samples, "Get total samples (outliers count as proxy)">(),
      property<"consensus_confidence", &consensus_confidence, "Get consensus confidence">(),
      end_of_properties()};
  return {.repr = &representation<&metrics_repr>, .methods = methods, .properties = properties};
}

}  // namespace quillmere::python
