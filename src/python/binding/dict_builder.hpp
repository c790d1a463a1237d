#pragma once
// A dict built key by key, keys in the order given (the order to_dict
// promises); the first failure is kept and reported by finish().
#include <Python.h>

#include "binding/convert.hpp"
#include "binding/ref.hpp"

namespace quillmere::python {

class DictBuilder {
 public:
  DictBuilder() : dict_(Ref::steal(PyDict_New())) {}
  template <class V>
  DictBuilder& set(const char* key, const V& value) {
    if (failed_ || !dict_) return fail();
    auto item = to_py(value);
    if (!item) return fail();
    if (PyDict_SetItemString(dict_.get(), key, item->get()) < 0) return fail();
    return *this;
  }
  PyResult<Ref> finish() {
    if (failed_ || !dict_) return raise_from_interpreter();
    return std::move(dict_);
  }

 private:
  DictBuilder& fail() {
    failed_ = true;
    return *this;
  }
  Ref dict_;
  bool failed_ = false;
};

}  // namespace quillmere::python
