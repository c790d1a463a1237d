#include "client/auth_response.hpp"

#include "json/typed_read.hpp"
#include "util/debug_text.hpp"

namespace quillmere::client {
namespace {

using json::Presence;
using json::Reader;

bool read_rate_limit(Reader& in, std::optional<uint32_t>& out) {
  return json::read_optional(in, out, uint32_t{0}, json::read_u32);
}

bool read_permissions(Reader& in, std::vector<std::string>& out) {
  return json::read_list(in, out, std::string(), json::read_string);
}

bool read_metadata(Reader& in, json::FlatMap<std::string>& out) {
  return json::read_map(in, out, json::read_string);
}

constexpr json::Shape<ValidatedClient, 4> kClientShape{
    "struct ValidatedClient", "struct ValidatedClient with 4 elements",
    {{{"client_id", Presence::Required, [](Reader& in, ValidatedClient& r) { return json::read_string(in, r.client_id); }},
      {"permissions", Presence::Required, [](Reader& in, ValidatedClient& r) { return read_permissions(in, r.permissions); }},
      {"rate_limit_rps", Presence::Optional, [](Reader& in, ValidatedClient& r) { return read_rate_limit(in, r.rate_limit_rps); }},
      {"metadata", Presence::Defaulted, [](Reader& in, ValidatedClient& r) { return read_metadata(in, r.metadata); }}}}};

bool read_client(Reader& in, ValidatedClient& out) { return json::read_record(in, out, kClientShape); }

constexpr json::Shape<AuthResponse, 3> kResponseShape{
    "struct AuthResponse", "struct AuthResponse with 3 elements",
    {{{"valid", Presence::Required, [](Reader& in, AuthResponse& r) { return json::read_bool(in, r.valid); }},
      {"client", Presence::Required, [](Reader& in, AuthResponse& r) { return read_client(in, r.client); }},
      {"expires_at", Presence::Required, [](Reader& in, AuthResponse& r) { return json::read_timestamp(in, r.expires_at); }}}}};

}  // namespace

Result<AuthResponse, json::ReadError> auth_response_from_json(std::string_view bytes) {
  Reader in(bytes);
  AuthResponse response;
  if (!json::read_record(in, response, kResponseShape) || !in.end_document()) return fail(in.error());
  return response;
}

std::string ValidatedClient::representation() const {
  std::string out = "ValidatedClient(client_id='" + client_id + "', permissions=";
  append_debug_quoted_list(out, permissions);
  out += ", rate_limit_rps=";
  out += rate_limit_rps ? "Some(" + std::to_string(*rate_limit_rps) + ")" : std::string("None");
  out += ')';
  return out;
}

}  // namespace quillmere::client
