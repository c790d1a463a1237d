#pragma once
// Declares a module class: its name, constructor text signature and the
// member tables that its source file defines with the helpers of methods.hpp.
#include "binding/class_type.hpp"

#define QUILL_CLASS_MEMBERS(Name, Signature)            \
  static constexpr const char* name = Name;             \
  static constexpr const char* signature = Signature;   \
  static PyMethodDef* methods();                        \
  static PyGetSetDef* properties();

// A class with a constructor, methods and properties.
#define QUILL_DECLARE_CLASS(Type, Name, Signature)                \
  template <>                                                     \
  struct ClassInfo<Type> {                                        \
    QUILL_CLASS_MEMBERS(Name, Signature)                          \
    static PyObject* tp_new(PyTypeObject*, PyObject*, PyObject*); \
  }

// The same with its own representation.
#define QUILL_DECLARE_CLASS_WITH_REPR(Type, Name, Signature)      \
  template <>                                                     \
  struct ClassInfo<Type> {                                        \
    QUILL_CLASS_MEMBERS(Name, Signature)                          \
    static PyObject* tp_new(PyTypeObject*, PyObject*, PyObject*); \
    static PyObject* repr(PyObject*);                             \
  }

// A result class: no constructor (calling it raises TypeError), own representation.
#define QUILL_DECLARE_RESULT_CLASS(Type, Name) \
  template <>                                  \
  struct ClassInfo<Type> {                     \
    QUILL_CLASS_MEMBERS(Name, nullptr)         \
    static PyObject* repr(PyObject*);          \
  }
