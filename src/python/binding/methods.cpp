#include "binding/methods.hpp"

#include <deque>

namespace quillmere::python {

PyMethodDef with_doc(PyMethodDef entry, const char* doc) {
  static std::deque<std::string> texts;  // stable addresses as it grows
  texts.push_back(std::string(entry.ml_doc ? entry.ml_doc : "") + doc);
  entry.ml_doc = texts.back().c_str();
  return entry;
}

}  // namespace quillmere::python
