#pragma once
// Declares a module class, in one form for every class:
//   QUILL_CLASS(records::Input, "Input", "(name, value, data_type)");
//   QUILL_CLASS(cost::CostEstimate, "CostEstimate", nullptr);   // handed out by methods only
//   QUILL_CLASS(client::ValidatedClient, "ValidatedClient", nullptr, "Validated client ...");
// The arguments are the C++ type, the Python name, the constructor's text
// signature (nullptr for a class without a constructor) and, optionally, the
// class's doc text. Its source file then defines ClassInfo<Type>::slots(),
// built with the helpers of methods.hpp.
#include "binding/class_type.hpp"

namespace quillmere::python {

constexpr const char* optional_class_doc() { return nullptr; }
constexpr const char* optional_class_doc(const char* doc) { return doc; }

}  // namespace quillmere::python

#define QUILL_CLASS(Type, Name, Signature, ...)                                                   \
  template <>                                                                                     \
  struct ClassInfo<Type> {                                                                        \
    static constexpr const char* name = Name;                                                     \
    static constexpr const char* signature = Signature;                                           \
    static constexpr const char* doc = ::quillmere::python::optional_class_doc(__VA_ARGS__);      \
    static ClassSlots slots();                                                                    \
  }
