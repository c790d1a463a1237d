// The reply records of the lakeFS server and its login services.
#include "storage/lakefs/auth_replies.hpp"
#include "storage/lakefs/replies.hpp"

#include <gtest/gtest.h>

namespace quillmere::storage {
namespace {

TEST(LakeFSReplies, ObjectStatsFillsAbsentFields) {
  auto stats = read_object_stats(R"({"path":"p","size_bytes":3,"extra":[1]})");
  ASSERT_TRUE(stats.has_value()) << stats.error().display();
  EXPECT_EQ(stats->size_bytes, 3u);
  EXPECT_EQ(stats->checksum, "");
  EXPECT_EQ(stats->mtime, 0);
  EXPECT_FALSE(read_object_stats(R"({"path":"p"})").has_value()) << "size_bytes is required";
  EXPECT_TRUE(read_object_stats(R"(["p","a",3,"t",5,"c"])").has_value());
}

// A default stands in for a missing key or for the elements after the end of a
// short array, never for null, and never for a required element.
TEST(LakeFSReplies, ObjectStatsDefaultsOnlyWhatIsMissing) {
  auto short_array = read_object_stats(R"(["snapshots/s1.json","s3://b/x",2])");
  ASSERT_TRUE(short_array.has_value()) << short_array.error().display();
  EXPECT_EQ(short_array->physical_address, "s3://b/x");
  EXPECT_EQ(short_array->size_bytes, 2u);
  EXPECT_EQ(short_array->content_type, "");
  EXPECT_EQ(short_array->mtime, 0);
  EXPECT_EQ(short_array->checksum, "");

  const std::pair<const char*, const char*> refused[] = {
      {R"({"path":"p","size_bytes":3,"checksum":null})", "invalid type: null, expected a string at line 1 column 42"},
      {R"({"path":"p","size_bytes":3,"physical_address":null})",
       "invalid type: null, expected a string at line 1 column 50"},
      {R"({"path":"p","size_bytes":3,"content_type":null})", "invalid type: null, expected a string at line 1 column 46"},
      {R"({"path":"p","size_bytes":3,"mtime":null})", "invalid type: null, expected i64 at line 1 column 39"},
      {R"(["p",null,3])", "invalid type: null, expected a string at line 1 column 9"},
      {R"(["p"])", "invalid length 2, expected struct ObjectStats with 6 elements at line 1 column 5"},
  };
  for (const auto& [text, error] : refused) {
    auto stats = read_object_stats(text);
    ASSERT_FALSE(stats.has_value()) << text;
    EXPECT_EQ(stats.error().display(), error) << text;
  }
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

// The listing is its results; where the next page starts is read only from a
// well-formed "pagination" member, and any other one is passed over like an
// unknown key.
TEST(LakeFSReplies, ListingIsItsResultsWithPaginationReadWhenWellFormed) {
  auto array_form = read_list_response(R"([[["snapshots/a.json","object"]]])");
  ASSERT_TRUE(array_form.has_value()) << array_form.error().display();
  ASSERT_EQ(array_form->results.size(), 1u);
  EXPECT_EQ(array_form->results[0].path, "snapshots/a.json");
  EXPECT_FALSE(array_form->pagination.has_value());

  for (const char* text : {R"({"results":[],"pagination":null})", R"({"results":[],"pagination":"x"})",
                           R"({"pagination":{"has_more":"yes"},"results":[]})",
                           R"({"results":[],"pagination":{"next_offset":"b"}})",
                           R"({"results":[],"pagination":{"has_more":true,"has_more":true}})"}) {
    auto list = read_list_response(text);
    ASSERT_TRUE(list.has_value()) << text << ": " << list.error().display();
    EXPECT_FALSE(list->pagination.has_value()) << text;
  }
  auto repeated = read_list_response(
      R"({"results":[],"pagination":{"has_more":true,"next_offset":"b"},"pagination":{"has_more":true,"next_offset":"c"}})");
  ASSERT_TRUE(repeated.has_value()) << repeated.error().display();
  EXPECT_EQ(repeated->pagination->next_offset, "c");

  const std::pair<const char*, const char*> refused[] = {
      {R"([[],{"has_more":false}])", "trailing characters at line 1 column 5"},
      {R"({"results":[],"pagination":{"has_more":tru}})", "expected ident at line 1 column 43"},
      {R"({"results":[],"results":[]})", "duplicate field `results` at line 1 column 23"},
  };
  for (const auto& [text, error] : refused) {
    auto list = read_list_response(text);
    ASSERT_FALSE(list.has_value()) << text;
    EXPECT_EQ(list.error().display(), error) << text;
  }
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

// The spellings of a field are one field: a second one, or the same one twice,
// is a duplicate named by the field, also after a null.
TEST(LakeFSReplies, FieldUnderTwoSpellingsIsADuplicate) {
  const std::string keys = R"({"AccessKeyId":"k","SecretAccessKey":"s",)";
  for (const char* tokens : {R"("Token":"a","token":"b")", R"("token":"a","Token":"b")", R"("Token":null,"token":"b")",
                             R"("SessionToken":"a","token":null)", R"("token":"a","token":"b")"}) {
    auto credentials = read_iam_credentials(keys + tokens + "}");
    ASSERT_FALSE(credentials.has_value()) << tokens;
    EXPECT_EQ(credentials.error().message, "duplicate field `Token`") << tokens;
  }
  auto key_twice = read_iam_credentials(R"({"accessKeyId":"k","accessKeyId":"k","SecretAccessKey":"s"})");
  ASSERT_FALSE(key_twice.has_value());
  EXPECT_EQ(key_twice.error().message, "duplicate field `AccessKeyId`");
  auto type_twice = read_list_response(R"({"results":[{"path":"a","path_type":"object","path_type":"object"}]})");
  ASSERT_FALSE(type_twice.has_value());
  EXPECT_EQ(type_twice.error().message, "duplicate field `type`");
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
