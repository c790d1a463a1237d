#pragma once
// Python classes of the PII sanitizer: Sanitizer, and the result classes
// that only its methods hand out.
#include "binding/class_declaration.hpp"
#include "sanitizer/sanitizer.hpp"

namespace quillmere::python {

QUILL_CLASS(sanitizer::Sanitizer, "Sanitizer", "()");
QUILL_CLASS(sanitizer::Redaction, "Redaction", nullptr);
QUILL_CLASS(sanitizer::SanitizationResult, "SanitizationResult", nullptr);
QUILL_CLASS(sanitizer::SanitizationJsonResult, "SanitizationJsonResult", nullptr);

}  // namespace quillmere::python
