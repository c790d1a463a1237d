#pragma once
// The REST calls on one branch of a lakeFS repository that the backend's
// operations are made of: authenticated requests, object download, staged
// upload, stat, delete, listing and commit. Their errors are as made; the
// backend's operations mask secrets in theirs.
//
// A copy shares the HTTP client (its connections) and the authentication
// method (its cached credentials).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/client.hpp"
#include "storage/lakefs/auth_provider.hpp"
#include "storage/lakefs/replies.hpp"
#include "storage/storage_backend.hpp"

namespace quillmere::storage {

class LakeFSRest {
 public:
  // The calls on `branch` of `repository` at the server root `endpoint`,
  // over a client of their own (30 s per request, JSON bodies).
  static StorageResult<LakeFSRest> create(const std::string& endpoint, std::string_view repository,
                                          std::string_view branch, std::shared_ptr<const LakeFSAuthProvider> auth);

  const std::shared_ptr<const LakeFSAuthProvider>& auth() const { return auth_; }

  // `request` with the authentication method's Authorization header.
  StorageTask<http::Response> send_with_auth(http::Request request) const;
  StorageTask<std::string> download_object(std::string path) const;
  StorageTask<void> upload_object(std::string path, std::string bytes) const;
  StorageTask<ObjectStats> get_object_stats(std::string path) const;
  StorageTask<void> delete_object(std::string path) const;
  // One page of the snapshot listing, from after `after` (none: the first).
  StorageTask<ListResponse> list_objects(std::optional<std::string> after) const;
  // Commits the branch with the message of a flush of `snapshot_count`
  // snapshots; gives the commit's id.
  StorageTask<std::string> commit(size_t snapshot_count) const;
  // The reply to a GET of the repository.
  StorageTask<http::Response> get_repository() const;

 private:
  LakeFSRest() = default;
  std::string ref_url(std::string_view tail) const;     // {repository_url_}/refs/{branch}{tail}
  std::string branch_url(std::string_view tail) const;  // {repository_url_}/branches/{branch}{tail}

  // The repository and the branch are one path segment each, escaped, so
  // that no name ("../other", "re#po", "main?x=1") reaches another resource.
  std::string repository_url_;  // {endpoint}/api/v1/repositories/{repository}
  std::string branch_segment_;
  std::shared_ptr<const http::Client> client_;
  std::shared_ptr<const LakeFSAuthProvider> auth_;
};

}  // namespace quillmere::storage
