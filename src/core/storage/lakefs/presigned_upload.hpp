#pragma once
// The PUT of an object's bytes to the presigned URL that lakeFS's staging
// hands out: sent to the object store directly, without Authorization.
#include <string>
#include <string_view>

#include "http/request.hpp"

namespace quillmere::storage {

// Whether `url` is a blob endpoint of Azure storage, by its host:
// "{account}.blob.core.windows.net" or the same in Azure's US-government
// ("blob.core.usgovcloudapi.net") and China ("blob.core.chinacloudapi.cn")
// clouds, in any letter case, with or without a trailing dot or a port.
// The host is the only sign that a presigned URL carries: S3 and GCS URLs, an
// emulator on another host, a custom domain and Data Lake's "dfs" endpoint
// are not blob endpoints here.
bool is_azure_blob_url(std::string_view url);

// The PUT of `bytes` to `url`, byte for byte as lakeFS gave it. A blob
// endpoint of Azure refuses a PUT that does not say which kind of blob it
// makes, so there the request says "BlockBlob" (a whole object in one go).
http::Request presigned_upload_request(std::string url, std::string bytes);

}  // namespace quillmere::storage
