// The reply records of the lakeFS server and its login services.
#include "storage/lakefs_replies.hpp"

#include <gtest/gtest.h>

namespace quillmere::storage {
namespace {

TEST(LakeFSReplies, ObjectStatsFillsAbsentFields) {
  auto stats = read_object_stats(R"({"path":"p","size_bytes":3,"checksum":null,"extra":[1]})");
  ASSERT_TRUE(stats.has_value()) << stats.error().display();
  EXPECT_EQ(stats->size_bytes, 3u);
  EXPECT_EQ(stats->checksum, "");
  EXPECT_EQ(stats->mtime, 0);
  EXPECT_FALSE(read_object_stats(R"({"path":"p"})").has_value()) << "size_bytes is required";
  EXPECT_TRUE(read_object_stats(R"(["p","a",3,"t",5,"c"])").has_value());
}

TEST(LakeFSReplies, ListingEntriesTakeTypeOrPathType) {
  auto list = read_list_response(
      R"({"results":[{"path":"a","type":"object"},{"path":"b","path_type":"common_prefix"},["c","object"]],)"
      R"("pagination":{"has_more":true,"next_offset":"c","results":3,"max_per_page":1000}})");
  ASSERT_TRUE(list.has_value()) << list.error().display();
  ASSERT_EQ(list->results.size(), 3u);
  EXPECT_EQ(list->results[1].type, "common_prefix");
  EXPECT_TRUE(list->pagination->has_more);
  EXPECT_EQ(list->pagination->next_offset, "c");

  for (const char* bad : {R"({"results":[{"path":"a"}]})", R"({"results":[{"path":"a","type":"object","path_type":"object"}]})",
                          R"({"pagination":null})"}) {
    EXPECT_FALSE(read_list_response(bad).has_value()) << bad;
  }
  EXPECT_FALSE(read_list_response(R"({"results":[]})")->pagination.has_value());
}

TEST(LakeFSReplies, IamCredentialsUnderEitherSpelling) {
  for (const char* text : {R"({"AccessKeyId":"k","SecretAccessKey":"s","Token":"t"})",
                           R"({"accessKeyId":"k","secretAccessKey":"s","token":"t"})",
                           R"({"AccessKeyId":"k","SecretAccessKey":"s","SessionToken":"t"})", R"(["k","s","t"])"}) {
    auto credentials = read_iam_credentials(text);
    ASSERT_TRUE(credentials.has_value()) << text << ": " << credentials.error().display();
    EXPECT_EQ(credentials->access_key_id, "k");
    EXPECT_EQ(credentials->secret_access_key, "s");
    EXPECT_EQ(credentials->token, "t");
  }
  EXPECT_FALSE(read_iam_credentials(R"({"AccessKeyId":"k","accessKeyId":"k","SecretAccessKey":"s"})").has_value());
  EXPECT_FALSE(read_iam_credentials(R"({"SecretAccessKey":"s"})").has_value());
  EXPECT_FALSE(read_iam_credentials(R"({"AccessKeyId":"k","SecretAccessKey":"s"})")->token.has_value());
}

TEST(LakeFSReplies, LoginAndStsReplies) {
  EXPECT_FALSE(read_login_response(R"({"token":"t","token_expiration":null})")->token_expiration.has_value());
  EXPECT_EQ(read_login_response(R"(["t",5])")->token_expiration, 5u);
  EXPECT_FALSE(read_login_response(R"({"token":"t","token_expiration":-1})").has_value());
  auto sts = read_sts_response(R"({"Credentials":{"AccessKeyId":"a","SecretAccessKey":"b","SessionToken":"c"}})");
  ASSERT_TRUE(sts.has_value());
  EXPECT_FALSE(sts->expiration.has_value());
  EXPECT_FALSE(read_sts_response(R"({"Credentials":{"AccessKeyId":"a","SecretAccessKey":"b"}})").has_value());
  EXPECT_EQ(read_commit_response(R"({"id":"c1","parents":[]})")->id, "c1");
}

}  // namespace
}  // namespace quillmere::storage
