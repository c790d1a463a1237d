#include "storage/lakefs/presigned_upload.hpp"

#include "http/ascii.hpp"
#include "util/url_host.hpp"

namespace quillmere::storage {

bool is_azure_blob_url(std::string_view url) {
  const auto host = url_host(url);
  if (!host) return false;
  std::string name = http::lower_ascii(*host);
  if (!name.empty() && name.back() == '.') name.pop_back();
  // A suffix with its leading "." and an account name before it:
  // "blob.core.windows.net" itself, or "myblob.core.windows.net", is no
  // account's blob endpoint.
  for (std::string_view suffix : {".blob.core.windows.net", ".blob.core.usgovcloudapi.net", ".blob.core.chinacloudapi.cn"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

http::Request presigned_upload_request(std::string url, std::string bytes) {
  const bool azure_blob = is_azure_blob_url(url);
  auto request = http::Request::put(std::move(url)).with_body(std::move(bytes));
  if (azure_blob) request.with_header("x-ms-blob-type", "BlockBlob");
  return request;
}

}  // namespace quillmere::storage
