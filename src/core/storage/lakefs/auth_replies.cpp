#include "storage/lakefs/auth_replies.hpp"

#include "storage/lakefs/reply_fields.hpp"

namespace quillmere::storage {
namespace {

using namespace reply_fields;

constexpr json::Shape<LoginResponse, 2> kLoginResponse{
    "struct LoginResponse",
    "struct LoginResponse with 2 elements",
    {{{"token", kRequired, [](Reader& in, LoginResponse& r) { return read_text(in, r.token); }},
      {"token_expiration", kOptional,
       [](Reader& in, LoginResponse& r) { return read_optional_u64(in, r.token_expiration); }}}}};

constexpr json::Shape<StsCredentials, 4> kStsCredentials{
    "struct StsCredentials",
    "struct StsCredentials with 4 elements",
    {{{"AccessKeyId", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.access_key_id); }},
      {"SecretAccessKey", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.secret_access_key); }},
      {"SessionToken", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.session_token); }},
      {"Expiration", kOptional, [](Reader& in, StsCredentials& r) { return read_optional_u64(in, r.expiration); }}}}};

constexpr json::Shape<StsCredentials, 1> kStsResponse{
    "struct StsResponse",
    "struct StsResponse with 1 element",
    {{{"Credentials", kRequired,
       [](Reader& in, StsCredentials& r) { return json::read_record(in, r, kStsCredentials); }}}}};

struct IamKeys {
  std::optional<std::string> access_key_id;
  std::optional<std::string> secret_access_key;
  std::optional<std::string> token;
  bool token_given = false;  // a null token is absent, yet the field was given
};

bool read_iam_token(Reader& in, IamKeys& r) {
  if (r.token_given) return in.fail_unplaced("duplicate field `Token`");
  r.token_given = true;
  return json::read_optional(in, r.token, std::string(), json::read_string);
}

constexpr json::Shape<IamKeys, 7> kIamKeys{
    "struct IamCredentials",
    "struct IamCredentials with 3 elements",
    {{{"AccessKeyId", kRepeatable, [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.access_key_id, "AccessKeyId"); }},
      {"accessKeyId", kRepeatable, [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.access_key_id, "AccessKeyId"); }},
      {"SecretAccessKey", kRepeatable,
       [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.secret_access_key, "SecretAccessKey"); }},
      {"secretAccessKey", kRepeatable,
       [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.secret_access_key, "SecretAccessKey"); }},
      {"Token", kRepeatable, read_iam_token},
      {"token", kRepeatable, read_iam_token},
      {"SessionToken", kRepeatable, read_iam_token}}}};

constexpr json::Shape<IamCredentials, 3> kIamArray{
    "struct IamCredentials",
    "struct IamCredentials with 3 elements",
    {{{"AccessKeyId", kRequired, [](Reader& in, IamCredentials& r) { return read_text(in, r.access_key_id); }},
      {"SecretAccessKey", kRequired, [](Reader& in, IamCredentials& r) { return read_text(in, r.secret_access_key); }},
      {"Token", kOptional, [](Reader& in, IamCredentials& r) {
         return json::read_optional(in, r.token, std::string(), json::read_string);
       }}}}};

bool read_iam(Reader& in, IamCredentials& out) {
  if (in.peek_token() != '{') return json::read_record(in, out, kIamArray);
  IamKeys keys;
  if (!json::read_record(in, keys, kIamKeys) || !require_alias(in, keys.access_key_id, "AccessKeyId") ||
      !require_alias(in, keys.secret_access_key, "SecretAccessKey")) {
    return false;
  }
  out.access_key_id = std::move(*keys.access_key_id);
  out.secret_access_key = std::move(*keys.secret_access_key);
  out.token = std::move(keys.token);
  return true;
}

}  // namespace

Result<LoginResponse, json::ReadError> read_login_response(std::string_view text) {
  return read_document<LoginResponse>(text, record_reader(kLoginResponse));
}
Result<StsCredentials, json::ReadError> read_sts_response(std::string_view text) {
  return read_document<StsCredentials>(text, record_reader(kStsResponse));
}
Result<IamCredentials, json::ReadError> read_iam_credentials(std::string_view text) {
  return read_document<IamCredentials>(text, read_iam);
}

}  // namespace quillmere::storage
