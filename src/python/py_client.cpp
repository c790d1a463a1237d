#include "py_client.hpp"

#include "binding/methods.hpp"
#include "py_runtime.hpp"

namespace quillmere::python {
namespace {

using client::ClientConfig;
using client::QuillmereClient;
using client::ValidatedClient;

// What Python gets of a validation: the metadata map is not kept.
ValidatedClient without_metadata(ValidatedClient client) {
  client.metadata.clear();
  return client;
}

PyResult<QuillmereClient> make_client(std::string api_key, std::string server_url,
                                      Defaulted<uint64_t> cache_ttl_secs) {
  ClientConfig config{std::move(api_key), std::move(server_url), 30, cache_ttl_secs.value_or(3600), 3};
  if (!or_value_error(QuillmereClient::check_config(config))) return raised;
  return block_on_global(QuillmereClient::create(std::move(config)));
}

PyResult<ValidatedClient> validate(const QuillmereClient& client) {
  // A client exists only once the runtime does, so the test cannot fail; it
  // is kept so that validate() reports like every bridged call. A fresh
  // cache entry is answered here, without a round trip through the runtime.
  if (auto runtime = require_global_runtime(); !runtime) return raised;
  if (auto cached = client.cached()) return without_metadata(std::move(*cached));
  auto validated = block_on_global(client.validate());
  if (!validated) return raised;
  return without_metadata(std::move(*validated));
}

bool has_permission(const QuillmereClient& client, std::string permission) {
  return client.has_permission(permission);
}
void invalidate_cache(const QuillmereClient& client) { client.invalidate_cache(); }

const std::string& client_id(const QuillmereClient& client) { return client.validated().client_id; }
const std::vector<std::string>& permissions(const QuillmereClient& client) { return client.validated().permissions; }
std::string client_repr(const QuillmereClient& client) { return client.representation(); }
std::string validated_repr(const ValidatedClient& client) { return client.representation(); }

}  // namespace

// ---- QuillmereClient ---------------------------------------------------------

ClassSlots ClassInfo<QuillmereClient>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"has_permission", &has_permission, "permission">(),
               "Check whether this client has a specific permission."),
      with_doc(method<"validate", &validate>(), "Re-validate the API key against the server (uses cache if fresh)."),
      with_doc(method<"invalidate_cache", &invalidate_cache>(), "Explicitly invalidate the validation cache."),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"client_id", &client_id, "The authenticated client ID.">(),
                                     property<"permissions", &permissions, "Granted permissions.">(),
                                     end_of_properties()};
  return {.tp_new = &constructor<&make_client, "api_key", "server_url", "cache_ttl_secs">,
          .repr = &representation<&client_repr>,
          .methods = methods,
          .properties = properties};
}

// ---- ValidatedClient ---------------------------------------------------------

ClassSlots ClassInfo<ValidatedClient>::slots() {
  static PyGetSetDef properties[] = {property<"client_id", &ValidatedClient::client_id>(),
                                     property<"permissions", &ValidatedClient::permissions>(),
                                     property<"rate_limit_rps", &ValidatedClient::rate_limit_rps>(),
                                     end_of_properties()};
  return {.repr = &representation<&validated_repr>, .properties = properties};
}

}  // namespace quillmere::python
