#pragma once
// Declarative method, property, constructor and function tables.
//
// A class's members are listed as one line each, for example
//   builder<"with_confidence", &Output::with_confidence, "confidence">()
//   method<"to_dict", &input_to_dict>()
//   property<"name", &Input::name>()
//   constructor<&open_sqlite, "path">
//   constructor_of<Input(std::string, json::Value, std::string), "name", "value", "data_type">
// The callable (a member pointer or a function whose first parameter is the
// value) fixes the C++ types; the listed names are the Python parameter names.
// Everything else, from argument binding and conversion to the borrow of
// `self` and the result, is done here the same way for every class.
#include <Python.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binding/class_type.hpp"
#include "binding/convert.hpp"
#include "binding/errors.hpp"
#include "binding/fixed_string.hpp"
#include "binding/signature.hpp"

namespace quillmere::python {

// A defaulted parameter converts like its inner type when it is given.
template <class P>
struct Argument<Defaulted<P>> {
  using Holder = typename Argument<P>::Holder;
  static PyResult<Holder> convert(PyObject* o) { return Argument<P>::convert(o); }
};

namespace detail {

template <class P>
inline constexpr bool is_defaulted = false;
template <class P>
inline constexpr bool is_defaulted<Defaulted<P>> = true;

template <class P>
inline constexpr bool is_json = std::is_same_v<std::decay_t<P>, json::Value>;

// The shape of a callable given as a template argument.
template <auto F>
struct Callable;

template <class R, class Self, class... Ps, R (*F)(Self, Ps...)>
struct Callable<F> {
  using Result = R;
  using SelfParam = Self;
  using Params = std::tuple<Ps...>;
  template <class... As>
  static R call(Self self, As&&... args) { return F(self, std::forward<As>(args)...); }
};

template <class R, class C, class... Ps, R (C::*F)(Ps...)>
struct Callable<F> {
  using Result = R;
  using SelfParam = C&;
  using Params = std::tuple<Ps...>;
  template <class... As>
  static R call(C& self, As&&... args) { return (self.*F)(std::forward<As>(args)...); }
};

template <class R, class C, class... Ps, R (C::*F)(Ps...) const>
struct Callable<F> {
  using Result = R;
  using SelfParam = const C&;
  using Params = std::tuple<Ps...>;
  template <class... As>
  static R call(const C& self, As&&... args) { return (self.*F)(std::forward<As>(args)...); }
};

// A function without a self parameter (constructors, module functions).
template <auto F>
struct Free;
template <class R, class... Ps, R (*F)(Ps...)>
struct Free<F> {
  using Result = R;
  using Params = std::tuple<Ps...>;
  template <class... As>
  static R call(As&&... args) { return F(std::forward<As>(args)...); }
};

template <class Tuple>
struct ParamInfo;
template <class... Ps>
struct ParamInfo<std::tuple<Ps...>> {
  static constexpr size_t count = sizeof...(Ps);
  static constexpr size_t required = [] {
    constexpr bool defaulted[] = {is_defaulted<std::decay_t<Ps>>..., false};
    size_t n = 0;
    while (n < sizeof...(Ps) && !defaulted[n]) ++n;
    return n;
  }();
};

// The argument kind of parameter type P: a module class taken as `const T&`
// stays a reference (the object's value is borrowed); everything else, a
// `const std::string&` too, is converted to a value of its own.
template <class P>
using ArgumentKind = std::conditional_t<std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>> &&
                                            BoundClass<std::remove_cvref_t<P>>,
                                        P, std::decay_t<P>>;

template <size_t I, class P, class Holders>
bool convert_one(Holders& holders, std::span<PyObject*> slots, const char* const* names) {
  using Arg = Argument<ArgumentKind<P>>;
  PyObject* given = slots[I];
  if (!given) return true;  // an omitted defaulted parameter stays empty
  auto converted = Arg::convert(given);
  if (!converted) {
    wrap_argument_error(names[I]);
    return false;
  }
  std::get<I>(holders).emplace(std::move(*converted));
  return true;
}

// Converts every argument in parameter order, free-form JSON values last, and
// stops at the first failure.
template <class... Ps, size_t... I>
PyResult<std::tuple<std::optional<typename Argument<ArgumentKind<Ps>>::Holder>...>> convert_all(
    [[maybe_unused]] std::span<PyObject*> slots, [[maybe_unused]] const char* const* names,
    std::index_sequence<I...>) {
  std::tuple<std::optional<typename Argument<ArgumentKind<Ps>>::Holder>...> holders;
  bool ok = ((detail::is_json<Ps> || convert_one<I, Ps>(holders, slots, names)) && ...);
  ok = ok && ((!detail::is_json<Ps> || convert_one<I, Ps>(holders, slots, names)) && ...);
  if (!ok) return raised;
  return holders;
}

template <class P, class H>
decltype(auto) pass_one(H& holder) {
  if constexpr (is_defaulted<std::decay_t<P>>) {
    using Inner = decltype(std::declval<std::decay_t<P>>().value)::value_type;
    if (!holder) return std::decay_t<P>{};
    return std::decay_t<P>{Argument<Inner>::pass(*holder)};
  } else {
    return Argument<ArgumentKind<P>>::pass(*holder);
  }
}

template <class Tuple, class Call, class Holders, size_t... I>
decltype(auto) invoke_with(Call&& call, Holders& holders, std::index_sequence<I...>) {
  return call(pass_one<std::tuple_element_t<I, Tuple>>(std::get<I>(holders))...);
}

template <class Tuple>
struct Converter;
template <class... Ps>
struct Converter<std::tuple<Ps...>> {
  static auto run(std::span<PyObject*> slots, const char* const* names) {
    return convert_all<Ps...>(slots, names, std::index_sequence_for<Ps...>{});
  }
};

template <class R>
PyResult<Ref> result_to_py(R&& result) {
  return to_py(std::forward<R>(result));
}

template <FixedString Name, FixedString... Params>
const char* method_doc() {
  static const std::string doc = [] {
    std::string text = std::string(Name.view()) + "($self";
    ((text += ", ", text += Params.view()), ...);
    return text + ")\n--\n\n";
  }();
  return doc.c_str();
}

template <FixedString Name, FixedString... Params>
const char* function_doc() {
  static const std::string doc = [] {
    std::string text = std::string(Name.view()) + "(";
    bool first = true;
    ((text += first ? "" : ", ", text += Params.view(), first = false), ...);
    return text + ")\n--\n\n";
  }();
  return doc.c_str();
}

// Runs a member with self borrowed (exclusive when `Exclusive`), arguments
// bound and converted; `finish` turns the member's result into the reply.
template <FixedString Name, auto F, bool Exclusive, bool ReturnSelf, FixedString... Params>
PyObject* member_call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  using C = Callable<F>;
  using T = std::decay_t<typename C::SelfParam>;
  using Info = ParamInfo<typename C::Params>;
  static_assert(Info::count == sizeof...(Params), "one Python name per parameter");
  return guarded([&]() -> PyResult<Ref> {
    static constexpr const char* names[] = {Params.c_str()..., nullptr};
    static const CallSignature signature{ClassInfo<T>::name, Name.c_str(),
                                         std::span<const char* const>(names, Info::count), Info::required};
    std::array<PyObject*, Info::count + 1> slots{};
    if (auto bound = bind_fastcall(signature, args, nargs, kwnames, std::span(slots.data(), Info::count)); !bound) {
      return raised;
    }
    auto run = [&](auto& borrowed) -> PyResult<Ref> {
      auto holders = Converter<typename C::Params>::run(std::span(slots.data(), Info::count), names);
      if (!holders) return raised;
      auto call = [&](auto&&... values) -> decltype(auto) { return C::call(*borrowed, std::forward<decltype(values)>(values)...); };
      if constexpr (std::is_void_v<typename C::Result> || std::is_reference_v<typename C::Result>) {
        // void, or the value itself handed back by a chaining builder
        invoke_with<typename C::Params>(call, *holders, std::make_index_sequence<Info::count>{});
        if constexpr (ReturnSelf) return Ref::borrow(self);
        else if constexpr (std::is_void_v<typename C::Result>) return Ref::borrow(Py_None);
        else static_assert(ReturnSelf, "a method returning a reference must be a builder");
      } else {
        auto result = invoke_with<typename C::Params>(call, *holders, std::make_index_sequence<Info::count>{});
        if constexpr (ReturnSelf) {
          if constexpr (requires { result.has_value(); }) {
            if (!result) return raised;
          }
          return Ref::borrow(self);
        } else {
          return result_to_py(std::move(result));
        }
      }
    };
    if constexpr (Exclusive) {
      auto borrowed = borrow_exclusive<T>(self);
      if (!borrowed) return raised;
      return run(*borrowed);
    } else {
      auto borrowed = borrow_shared<T>(self);
      if (!borrowed) return raised;
      return run(*borrowed);
    }
  });
}

template <FixedString Name, auto F, bool Exclusive, bool ReturnSelf>
PyObject* member_call_noargs(PyObject* self, PyObject*) {
  return member_call<Name, F, Exclusive, ReturnSelf>(self, nullptr, 0, nullptr);
}

template <FixedString Name, auto F, bool Exclusive, bool ReturnSelf, FixedString... Params>
PyMethodDef member_entry() {
  if constexpr (sizeof...(Params) == 0) {
    return {Name.c_str(), reinterpret_cast<PyCFunction>(&member_call_noargs<Name, F, Exclusive, ReturnSelf>),
            METH_NOARGS, method_doc<Name>()};
  } else {
    return {Name.c_str(),
            reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&member_call<Name, F, Exclusive, ReturnSelf, Params...>)),
            METH_FASTCALL | METH_KEYWORDS, method_doc<Name, Params...>()};
  }
}

template <class SelfParam>
inline constexpr bool takes_mutable_self =
    std::is_lvalue_reference_v<SelfParam> && !std::is_const_v<std::remove_reference_t<SelfParam>>;

}  // namespace detail

// A builder: changes the value in place under the exclusive borrow and
// returns the very object it was called on.
template <FixedString Name, auto F, FixedString... Params>
PyMethodDef builder() {
  return detail::member_entry<Name, F, true, true, Params...>();
}

// A method returning a new Python object made from its result; the borrow of
// self is exclusive when the callable takes the value as non-const.
template <FixedString Name, auto F, FixedString... Params>
PyMethodDef method() {
  constexpr bool exclusive = detail::takes_mutable_self<typename detail::Callable<F>::SelfParam>;
  return detail::member_entry<Name, F, exclusive, false, Params...>();
}

// The same entry with a doc text after its text signature. Tables are built
// once, so the joined texts are kept for the life of the process.
PyMethodDef with_doc(PyMethodDef entry, const char* doc);

inline PyMethodDef end_of_methods() { return {nullptr, nullptr, 0, nullptr}; }

// ---- properties ------------------------------------------------------------

namespace detail {

template <auto F>
struct Getter;
template <class R, class C, R C::*F>
struct Getter<F> {
  using Class = C;
  static const R& get(const C& value) { return value.*F; }
};
template <class R, class C, R (*F)(const C&)>
struct Getter<F> {
  using Class = C;
  static R get(const C& value) { return F(value); }
};

template <auto F>
PyObject* property_get(PyObject* self, void*) {
  using G = Getter<F>;
  return guarded([&]() -> PyResult<Ref> {
    auto borrowed = borrow_shared<typename G::Class>(self);
    if (!borrowed) return raised;
    return to_py(G::get(**borrowed));
  });
}

}  // namespace detail

template <FixedString Name, auto F, FixedString Doc = "">
PyGetSetDef property() {
  return {Name.c_str(), &detail::property_get<F>, nullptr, Doc.view().empty() ? nullptr : Doc.c_str(), nullptr};
}

// A __repr__ slot from a function or const member giving the text.
template <auto F>
PyObject* representation(PyObject* self) {
  using C = detail::Callable<F>;
  using T = std::decay_t<typename C::SelfParam>;
  return guarded([&]() -> PyResult<Ref> {
    auto borrowed = borrow_shared<T>(self);
    if (!borrowed) return raised;
    return to_py(C::call(**borrowed));
  });
}

inline PyGetSetDef end_of_properties() { return {nullptr, nullptr, nullptr, nullptr, nullptr}; }

// ---- constructors and module functions -------------------------------------

namespace detail {

template <class R>
struct Unwrap {
  using Type = R;
};
template <class R>
struct Unwrap<PyResult<R>> {
  using Type = R;
};

}  // namespace detail

// A constructor slot: binds the arguments, converts them, builds the value
// with F and makes an object of the type __new__ was called for.
template <auto F, FixedString... Params>
PyObject* constructor(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  using C = detail::Free<F>;
  using T = typename detail::Unwrap<typename C::Result>::Type;
  using Info = detail::ParamInfo<typename C::Params>;
  static_assert(Info::count == sizeof...(Params), "one Python name per parameter");
  return guarded([&]() -> PyResult<Ref> {
    static constexpr const char* names[] = {Params.c_str()..., nullptr};
    static const CallSignature signature{ClassInfo<T>::name, "__new__",
                                         std::span<const char* const>(names, Info::count), Info::required};
    std::array<PyObject*, Info::count + 1> slots{};
    if (auto bound = bind_tuple_dict(signature, args, kwargs, std::span(slots.data(), Info::count)); !bound) {
      return raised;
    }
    auto holders = detail::Converter<typename C::Params>::run(std::span(slots.data(), Info::count), names);
    if (!holders) return raised;
    auto call = [](auto&&... values) -> decltype(auto) { return C::call(std::forward<decltype(values)>(values)...); };
    auto value = detail::invoke_with<typename C::Params>(call, *holders, std::make_index_sequence<Info::count>{});
    if constexpr (requires { value.has_value(); }) {
      if (!value) return raised;
      return create_object_of_type<T>(type, std::move(*value));
    } else {
      return create_object_of_type<T>(type, std::move(value));
    }
  });
}

namespace detail {

template <class Signature>
struct Constructed;
template <class T, class... Ps>
struct Constructed<T(Ps...)> {
  static T make(Ps... args) { return T(std::move(args)...); }
};

}  // namespace detail

// The constructor slot of a class whose own constructor takes the listed
// parameter types: T(P1, P2, ...) with one Python name per parameter.
template <class Signature, FixedString... Params>
inline constexpr newfunc constructor_of = &constructor<&detail::Constructed<Signature>::make, Params...>;

namespace detail {

template <FixedString Name, auto F, FixedString... Params>
PyObject* function_call(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  using C = Free<F>;
  using Info = ParamInfo<typename C::Params>;
  static_assert(Info::count == sizeof...(Params), "one Python name per parameter");
  return guarded([&]() -> PyResult<Ref> {
    static constexpr const char* names[] = {Params.c_str()..., nullptr};
    static const CallSignature signature{nullptr, Name.c_str(), std::span<const char* const>(names, Info::count),
                                         Info::required};
    std::array<PyObject*, Info::count + 1> slots{};
    if (auto bound = bind_fastcall(signature, args, nargs, kwnames, std::span(slots.data(), Info::count)); !bound) {
      return raised;
    }
    auto holders = Converter<typename C::Params>::run(std::span(slots.data(), Info::count), names);
    if (!holders) return raised;
    auto call = [](auto&&... values) -> decltype(auto) { return C::call(std::forward<decltype(values)>(values)...); };
    return result_to_py(invoke_with<typename C::Params>(call, *holders, std::make_index_sequence<Info::count>{}));
  });
}

template <auto F>
PyObject* function_call_noargs(PyObject*, PyObject*) {
  return guarded([&]() -> PyResult<Ref> { return result_to_py(Free<F>::call()); });
}

}  // namespace detail

// A module function; `Doc` follows its text signature in the doc text.
template <FixedString Name, auto F, FixedString... Params>
PyMethodDef function(const char* doc) {
  if constexpr (sizeof...(Params) == 0) {
    return {Name.c_str(), &detail::function_call_noargs<F>, METH_NOARGS, doc};
  } else {
    return {Name.c_str(),
            reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&detail::function_call<Name, F, Params...>)),
            METH_FASTCALL | METH_KEYWORDS, doc};
  }
}

}  // namespace quillmere::python
