#pragma once
// Python classes of the API-key validation client: QuillmereClient, and
// ValidatedClient, the result of a validation (no constructor).
#include "binding/class_declaration.hpp"
#include "client/quillmere_client.hpp"

namespace quillmere::python {

template <>
struct ClassInfo<client::QuillmereClient> {
  QUILL_CLASS_MEMBERS("QuillmereClient", "(api_key, server_url, cache_ttl_secs=3600)")
  static constexpr const char* doc =
      "Authenticated client for the Quillmere AI platform.\n"
      "\n"
      "Validates an API key against the server and caches the result.\n"
      "\n"
      "Example:\n"
      "    import quillmere_ai\n"
      "    quillmere_ai.init()\n"
      "    client = quillmere_ai.QuillmereClient(\"qv-ab-cde\", \"https://api.quillmere.ai\")\n"
      "    print(client.client_id)\n"
      "    print(client.has_permission(\"read\"))";
  static PyObject* tp_new(PyTypeObject*, PyObject*, PyObject*);
  static PyObject* repr(PyObject*);
};

template <>
struct ClassInfo<client::ValidatedClient> {
  QUILL_CLASS_MEMBERS("ValidatedClient", nullptr)
  static constexpr const char* doc = "Validated client information returned by the server.";
  static PyObject* repr(PyObject*);
};

}  // namespace quillmere::python
