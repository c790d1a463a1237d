#include "storage/lakefs/presigned_upload.hpp"

#include <gtest/gtest.h>

namespace quillmere::storage {
namespace {

TEST(PresignedUpload, OnlyAzureBlobEndpointsGetTheBlobType) {
  const std::pair<const char*, bool> cases[] = {
      {"https://acct.blob.core.windows.net/c/data/x?sv=2021&sig=a%2Bb", true},
      {"https://ACCT.Blob.Core.Windows.Net:443/c/x", true},
      {"https://acct.blob.core.windows.net./c/x", true},
      {"https://acct.blob.core.usgovcloudapi.net/c/x", true},
      {"https://acct.blob.core.chinacloudapi.cn/c/x", true},
      {"https://blob.core.windows.net/c/x", false},  // no account
      {"https://myblob.core.windows.net/c/x", false},
      {"https://acct.blob.core.windows.net.example.com/c/x", false},
      {"https://acct.dfs.core.windows.net/c/x", false},
      {"https://bucket.s3.amazonaws.com/x?X-Amz-Signature=1", false},
      {"https://storage.googleapis.com/b/acct.blob.core.windows.net", false},
      {"https://host/x?next=https://acct.blob.core.windows.net/", false},
      {"http://127.0.0.1:8000/_store/x", false},
  };
  for (const auto& [url, azure] : cases) {
    EXPECT_EQ(is_azure_blob_url(url), azure) << url;
    const http::Request request = presigned_upload_request(url, "bytes");
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.url, url);
    EXPECT_EQ(request.body, "bytes");
    const http::Headers expected = azure ? http::Headers{{"x-ms-blob-type", "BlockBlob"}} : http::Headers{};
    EXPECT_EQ(request.headers, expected) << url;
  }
}

}  // namespace
}  // namespace quillmere::storage
