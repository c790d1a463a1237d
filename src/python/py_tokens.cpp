#include "py_tokens.hpp"

#include "binding/methods.hpp"
#include "tokens/count_tokens.hpp"

namespace quillmere::python {
namespace {

std::optional<std::string_view> model_view(const std::optional<std::string>& model) {
  if (!model) return std::nullopt;
  return std::string_view(*model);
}

// The counts cannot fail on any text; only missing or damaged encoding data
// (a broken installation) can, and that is reported as it is.
PyResult<size_t> count_tokens(std::string text, std::optional<std::string> model) {
  auto counted = tokens::count_tokens(text, model_view(model));
  if (!counted) return raise(PyExc_RuntimeError, counted.error());
  return *counted;
}

PyResult<std::vector<size_t>> count_tokens_batch(std::vector<std::string> texts, std::optional<std::string> model) {
  std::vector<std::string_view> views(texts.begin(), texts.end());
  auto counted = tokens::count_tokens_batch(views, model_view(model));
  if (!counted) return raise(PyExc_RuntimeError, counted.error());
  return std::move(*counted);
}

}  // namespace

PyMethodDef tokens_function_count() {
  return function<"count_tokens", &count_tokens, "text", "model">("count_tokens(text, model)\n--\n\n");
}
PyMethodDef tokens_function_count_batch() {
  return function<"count_tokens_batch", &count_tokens_batch, "texts", "model">(
      "count_tokens_batch(texts, model)\n--\n\n");
}

}  // namespace quillmere::python
