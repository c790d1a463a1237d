#pragma once
// The type object of each module class, made once on first use from a
// PyType_Spec, and the making of new objects that hold a core value.
//
// A class is described by specialising ClassInfo<T> (class_declaration.hpp
// writes it) with:
//   static constexpr const char* name;        the class name
//   static constexpr const char* signature;   constructor text signature, or nullptr
//   static constexpr const char* doc;         doc text, or nullptr for "Python wrapper for {name}"
//   static ClassSlots slots();                what the class's source file supplies
#include <Python.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "binding/errors.hpp"
#include "binding/instance.hpp"

namespace quillmere::python {

template <class T>
struct ClassInfo;

// The parts of a type object that a class's source file supplies; those left
// null are absent. Without a constructor, calling the class raises TypeError.
struct ClassSlots {
  newfunc tp_new = nullptr;      // see constructor<> and constructor_of<>
  reprfunc repr = nullptr;       // see representation<>
  PyMethodDef* methods = nullptr;     // null-terminated table
  PyGetSetDef* properties = nullptr;  // null-terminated table
};

template <class T>
concept BoundClass = requires { ClassInfo<T>::name; };

PyObject* no_constructor_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
std::string class_doc_text(const char* name, const char* signature, const char* doc);

template <class T>
void dealloc_instance(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  try {
    std::destroy_at(&instance_of<T>(object)->value);
  } catch (...) {
    PyErr_WriteUnraisable(object);
  }
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_slot(object);
  Py_DECREF(type);  // instances of heap types own a reference to their type
}

// The class's type object; the fallible form, for the module body.
template <BoundClass T>
PyResult<PyTypeObject*> try_type_object() {
  using Info = ClassInfo<T>;
  static PyTypeObject* cached = nullptr;
  if (cached) return cached;

  // The interpreter keeps pointing at the PyType_Spec's name: keep it alive.
  static const std::string spec_name = std::string("builtins.") + Info::name;
  static const std::string doc = class_doc_text(Info::name, Info::signature, Info::doc);
  const ClassSlots parts = Info::slots();

  std::vector<PyType_Slot> slots;
  if (!doc.empty()) slots.push_back({Py_tp_doc, const_cast<char*>(doc.c_str())});
  slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_instance<T>)});
  newfunc tp_new = parts.tp_new ? parts.tp_new : &no_constructor_new;
  slots.push_back({Py_tp_new, reinterpret_cast<void*>(tp_new)});
  if (parts.repr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(parts.repr)});
  if (parts.methods) slots.push_back({Py_tp_methods, parts.methods});
  if (parts.properties) slots.push_back({Py_tp_getset, parts.properties});
  slots.push_back({0, nullptr});

  PyType_Spec spec{spec_name.c_str(), static_cast<int>(sizeof(Instance<T>)), 0, Py_TPFLAGS_DEFAULT, slots.data()};
  PyObject* type = PyType_FromSpec(&spec);
  if (!type) return raise_from_interpreter();
  cached = reinterpret_cast<PyTypeObject*>(type);
  return cached;
}

// The class's type object, everywhere but the module body: a failure to make
// it is printed and becomes the internal-failure exception.
template <BoundClass T>
PyResult<PyTypeObject*> type_object() {
  auto type = try_type_object<T>();
  if (type) return type;
  PyErr_Print();
  return raise_internal(std::string("failed to create type object for ") + ClassInfo<T>::name);
}

// A new object of `type` holding `value`.
template <BoundClass T>
PyResult<Ref> create_object_of_type(PyTypeObject* type, T&& value) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* object = alloc ? alloc(type, 0) : PyType_GenericAlloc(type, 0);
  if (!object) return raise_from_interpreter();
  // Owned only once the value is in place: its deallocator destroys the value.
  Instance<T>* instance = instance_of<T>(object);
  std::construct_at(&instance->value, std::move(value));
  std::construct_at(&instance->borrows, 0);
  return Ref::steal(object);
}

template <BoundClass T>
PyResult<Ref> create_object(T&& value) {
  auto type = type_object<T>();
  if (!type) return raised;
  return create_object_of_type<T>(*type, std::move(value));
}

template <BoundClass T>
PyResult<Ref> create_object(const T& value) {
  return create_object<T>(T(value));
}

// Type test and borrows of an object claimed to be of class T.
template <BoundClass T>
PyResult<Instance<T>*> checked_instance(PyObject* object) {
  auto type = type_object<T>();
  if (!type) return raised;
  if (!PyObject_TypeCheck(object, *type)) return raise_cannot_convert(object, ClassInfo<T>::name);
  return instance_of<T>(object);
}

template <BoundClass T>
PyResult<SharedBorrow<T>> borrow_shared(PyObject* object) {
  auto instance = checked_instance<T>(object);
  if (!instance) return raised;
  if (!try_borrow_shared((*instance)->borrows)) return raise(PyExc_RuntimeError, "Already mutably borrowed");
  return SharedBorrow<T>(*instance);
}

template <BoundClass T>
PyResult<ExclusiveBorrow<T>> borrow_exclusive(PyObject* object) {
  auto instance = checked_instance<T>(object);
  if (!instance) return raised;
  if (!try_borrow_exclusive((*instance)->borrows)) return raise(PyExc_RuntimeError, "Already borrowed");
  return ExclusiveBorrow<T>(*instance);
}

}  // namespace quillmere::python
