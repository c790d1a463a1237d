#pragma once
// Python classes of the PII sanitizer: Sanitizer, and the result classes
// that only its methods hand out.
#include "binding/class_declaration.hpp"
#include "sanitizer/sanitizer.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(sanitizer::Sanitizer, "Sanitizer", "()");
QUILL_DECLARE_RESULT_CLASS(sanitizer::Redaction, "Redaction");
QUILL_DECLARE_RESULT_CLASS(sanitizer::SanitizationResult, "SanitizationResult");
QUILL_DECLARE_RESULT_CLASS(sanitizer::SanitizationJsonResult, "SanitizationJsonResult");

}  // namespace quillmere::python
