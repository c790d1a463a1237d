#pragma once
// Python classes of the API-key validation client: QuillmereClient, and
// ValidatedClient, the result of a validation (no constructor).
#include "binding/class_declaration.hpp"
#include "client/quillmere_client.hpp"

namespace quillmere::python {

QUILL_CLASS(client::QuillmereClient, "QuillmereClient", "(api_key, server_url, cache_ttl_secs=3600)",
            "Authenticated client for the Quillmere AI platform.\n"
            "\n"
            "Validates an API key against the server and caches the result.\n"
            "\n"
            "Example:\n"
            "    import quillmere_ai\n"
            "    quillmere_ai.init()\n"
            "    client = quillmere_ai.QuillmereClient(\"qv-ab-cde\", \"https://api.quillmere.ai\")\n"
            "    print(client.client_id)\n"
            "    print(client.has_permission(\"read\"))");

QUILL_CLASS(client::ValidatedClient, "ValidatedClient", nullptr,
            "Validated client information returned by the server.");

}  // namespace quillmere::python
