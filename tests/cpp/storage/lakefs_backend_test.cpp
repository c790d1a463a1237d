// The lakeFS backend against the loopback lakeFS test server.
#include "storage/lakefs/backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lakefs_fixture.hpp"
#include "records/json_form.hpp"
#include "util/base64.hpp"

namespace quillmere::storage {
namespace {

using testing::at;
using testing::control_json;
using testing::decision;
using testing::json_text;
using testing::LakeFSTest;
using testing::lakefs_server;
using testing::run;
using testing::seen_requests;
using testing::SeenRequest;
using testing::snapshot_of;

std::string id_of(const records::Snapshot& s) { return s.metadata.snapshot_id.to_string(); }
std::string id_of(const records::DecisionSnapshot& d) { return d.metadata.snapshot_id.to_string(); }

// The paths linked into the branch by the staging-link calls, in order.
std::vector<std::string> linked_paths(const std::vector<SeenRequest>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) {
    if (r.method == "PUT" && r.path.ends_with("/branches/main/objects")) out.push_back(r.query_value("path"));
  }
  return out;
}

json::Object last_commit() { return control_json("state").as_object().at("commits").as_array().back().as_object(); }

TEST_F(LakeFSTest, FlushUploadsEachSnapshotThenItsDecisionsAndCommitsOnce) {
  auto lakefs = backend();
  auto first = snapshot_of({decision("a")}, at(0));
  auto second = snapshot_of({decision("b"), decision("c")}, at(1));
  EXPECT_EQ(*run(lakefs.save(first)), id_of(first));
  EXPECT_EQ(*run(lakefs.save(second)), id_of(second));
  EXPECT_TRUE(seen_requests().empty()) << "save sends nothing";

  auto flushed = run(lakefs.flush());
  ASSERT_TRUE(flushed.has_value()) << flushed.error().display();

  const std::vector<std::string> documents = {
      records::to_json(first), records::to_json(first.decisions[0]),
      records::to_json(second), records::to_json(second.decisions[0]),
      records::to_json(second.decisions[1])};
  uint64_t total = 0;
  for (const auto& d : documents) total += d.size();
  EXPECT_EQ(flushed->snapshot_count, 2u);
  EXPECT_EQ(flushed->bytes_written, total);
  EXPECT_EQ(flushed->commit_id, last_commit().at("id").as_string());
  EXPECT_EQ(lakefs.pending_count(), 0u);

  const auto requests = seen_requests();
  EXPECT_EQ(linked_paths(requests),
            (std::vector<std::string>{"snapshots/" + id_of(first) + ".json", "decisions/" + id_of(first.decisions[0]) + ".json",
                                      "snapshots/" + id_of(second) + ".json", "decisions/" + id_of(second.decisions[0]) + ".json",
                                      "decisions/" + id_of(second.decisions[1]) + ".json"}));
  // Each upload: staging location, presigned PUT of exactly the document, link.
  std::vector<std::string> stored;
  for (const auto& r : requests) {
    if (r.path.starts_with("/_store/")) stored.push_back(r.body);
  }
  EXPECT_EQ(stored, documents);
  ASSERT_EQ(requests.size(), 5u * 3 + 1);
  const SeenRequest& commit = requests.back();
  EXPECT_EQ(commit.method, "POST");
  EXPECT_EQ(commit.path, "/api/v1/repositories/quill/branches/main/commits");
  EXPECT_EQ(commit.body, R"({"message":"Quillmere AI flush: 2 snapshots","metadata":{"source":"quillmere-ai"}})");
  EXPECT_EQ(last_commit().at("changed").as_array().size(), 5u);

  const std::string basic = "Basic " + base64_encode(std::string(testing::kAccessKey) + ":" + testing::kSecretKey);
  for (const auto& r : requests) {
    EXPECT_EQ(r.header("content-type"), "application/json") << r.path;
    EXPECT_EQ(r.header("authorization"), r.path.starts_with("/_store/") ? "" : basic) << r.path;
  }
  const SeenRequest& staging = requests[0];
  EXPECT_EQ(staging.path, "/api/v1/repositories/quill/branches/main/staging/backing");
  EXPECT_EQ(staging.query_value("presign"), "true");

  auto loaded = run(lakefs.load(id_of(second)));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(records::to_json(*loaded), documents[2]);
  auto loaded_decision = run(lakefs.load_decision(id_of(second.decisions[1])));
  ASSERT_TRUE(loaded_decision.has_value());
  EXPECT_EQ(loaded_decision->function_name, "c");
}

TEST_F(LakeFSTest, EmptyFlushSendsNothingAndLoadBeforeFlushIsNotFound) {
  auto lakefs = backend();
  EXPECT_EQ(*run(lakefs.flush()), FlushResult{});
  auto queued = snapshot_of({decision("a")});
  run(lakefs.save(queued));
  auto loaded = run(lakefs.load(id_of(queued)));
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().display(), "Not found: Object not found: snapshots/" + id_of(queued) + ".json");
  EXPECT_EQ(seen_requests().size(), 1u);
}

TEST_F(LakeFSTest, SaveDecisionUploadsAtOnceWithoutCommit) {
  auto lakefs = backend();
  auto d = decision("alone");
  EXPECT_EQ(*run(lakefs.save_decision(d)), id_of(d));
  auto loaded = run(lakefs.load_decision(id_of(d)));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(records::to_json(*loaded), records::to_json(d));
  EXPECT_TRUE(control_json("state").as_object().at("commits").as_array().empty());
}

// Nothing that could not be read back is uploaded or queued: a queued one
// would fail every later flush.
TEST_F(LakeFSTest, RecordsTooDeepToReadBackAreRefusedBeforeAnyRequest) {
  auto lakefs = backend();
  auto nested = [](int levels) {
    json::Value value;
    for (int i = 0; i < levels; ++i) value = json::Value(json::Array{std::move(value)});
    return value;
  };
  auto deep_snapshot = decision("deep");
  deep_snapshot.inputs.emplace_back("x", nested(records::kMaxValueLevels + 1), "list");
  auto queued = run(lakefs.save(snapshot_of({deep_snapshot})));
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error().display(), "Serialization error: record nested 128 levels deep; at most 127 can be read back");
  EXPECT_EQ(*run(lakefs.flush()), FlushResult{});

  auto deep_decision = decision("deeper");  // a decision's own object takes three levels around a value
  deep_decision.inputs.emplace_back("x", nested(json::Reader::kMaxLevels - 2), "list");
  auto uploaded = run(lakefs.save_decision(deep_decision));
  ASSERT_FALSE(uploaded);
  EXPECT_EQ(uploaded.error().display(), "Serialization error: record nested 128 levels deep; at most 127 can be read back");
  EXPECT_TRUE(seen_requests().empty());
}

TEST_F(LakeFSTest, TrailingSlashesOfTheEndpointBuildTheSameUrls) {
  auto plain = backend();
  auto slashed = backend(LakeFSConfig{lakefs_server().url() + "///", "quill", "main", testing::kAccessKey,
                                      testing::kSecretKey, std::nullopt});
  EXPECT_EQ(slashed.endpoint(), lakefs_server().url());
  EXPECT_TRUE(*run(plain.health_check()));
  EXPECT_TRUE(*run(slashed.health_check()));
  auto requests = seen_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/api/v1/repositories/quill");
  EXPECT_EQ(requests[1].path, requests[0].path);
}

TEST_F(LakeFSTest, HealthCheckOutcomes) {
  EXPECT_TRUE(*run(backend().health_check()));
  EXPECT_FALSE(*run(backend(LakeFSConfig{lakefs_server().url(), "quill", "main", "AKIAQUILL", "wrong", {}}).health_check()))
      << "401";
  EXPECT_FALSE(*run(backend(LakeFSConfig{lakefs_server().url(), "other", "main", "AKIAQUILL", "quill-secret", {}}).health_check()))
      << "404";
  auto unreachable = run(backend(LakeFSConfig{"http://127.0.0.1:1", "quill", "main", "unused-key", "unused-secret", {}}).health_check());
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_EQ(unreachable.error().kind, StorageError::Kind::Connection);
  EXPECT_TRUE(unreachable.error().message.starts_with("Health check failed: Connection error: Request failed: "))
      << unreachable.error().message;
}

TEST_F(LakeFSTest, DeleteNeedsTheSnapshotObjectAndLeavesItsDecisions) {
  auto lakefs = backend();
  auto missing = run(lakefs.delete_("0badc0de"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "Not found: Object not found: snapshots/0badc0de.json");

  auto stored = snapshot_of({decision("kept")});
  run(lakefs.save(stored));
  ASSERT_TRUE(run(lakefs.flush()).has_value());
  EXPECT_TRUE(*run(lakefs.delete_(id_of(stored))));
  EXPECT_FALSE(run(lakefs.load(id_of(stored))).has_value());
  EXPECT_TRUE(run(lakefs.load_decision(id_of(stored.decisions[0]))).has_value());
  auto last = seen_requests();
  EXPECT_EQ(last[last.size() - 3].method, "DELETE");
}

TEST_F(LakeFSTest, EtagAndStagingReplies) {
  struct Case {
    std::string route, body, headers;
    std::string expected_checksum;  // of the link call; "!" when the upload fails
    std::string expected_error;
  };
  const std::vector<Case> cases = {
      {"store", R"("")", R"({"ETag":"\"abc123\""})", "abc123", ""},
      {"store", R"("")", R"({"ETag":"plain"})", "plain", ""},
      {"store", R"("")", "{}", "", ""},
      {"store", R"("")", R"({"ETag":"caf\u00e9"})", "", ""},
      {"staging", R"({"presigned_url":"http://127.0.0.1:1/x"})", "{}", "!",
       R"(Connection error: Staging response missing physical_address. Response: {"presigned_url":"http://127.0.0.1:1/x"})"},
      {"staging", R"({"physical_address":"local://quill/data/x","presigned_url":null})", "{}", "!",
       R"(Connection error: Staging response missing presigned_url. Response: {"physical_address":"local://quill/data/x","presigned_url":null})"},
      {"staging", R"("not json")", "{}", "!", "Serialization error: Failed to parse staging response: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body + " " + c.headers);
    lakefs_server().control("reset");
    script(c.route, 200, c.body, c.headers);
    auto uploaded = run(backend().save_decision(decision("d")));
    const auto links = seen_requests();
    if (c.expected_checksum == "!") {
      ASSERT_FALSE(uploaded.has_value());
      EXPECT_TRUE(uploaded.error().display().starts_with(c.expected_error)) << uploaded.error().display();
      EXPECT_EQ(links.size(), 1u) << "nothing goes to the object store";
      continue;
    }
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().display();
    ASSERT_EQ(links.size(), 3u);
    auto body = json::parse_value(links[2].body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->as_object().at("checksum").as_string(), c.expected_checksum);
    EXPECT_TRUE(links[2].body.starts_with(R"({"checksum":)")) << links[2].body;
  }
}

TEST_F(LakeFSTest, StatusErrorsCarryStatusAndBody) {
  lakefs_server().control("fault", R"({"path":"/staging/backing","nth":1,"status":503,"body":{"message":"slow down"}})");
  auto uploaded = run(backend().save_decision(decision("d")));
  ASSERT_FALSE(uploaded.has_value());
  EXPECT_EQ(uploaded.error().display(),
            "Connection error: Staging location request failed with status 503 Service Unavailable: "
            "{\"message\": \"slow down\"}\n");
}

// A flush that fails part-way puts its snapshots back in front of the queue;
// the next flush stores each of them, and the final commit holds each once.
TEST_F(LakeFSTest, FailedFlushKeepsItsSnapshotsForTheNextFlush) {
  const std::vector<std::string> faults = {
      R"({"method":"PUT","path":"/branches/main/objects","nth":3,"status":500})",
      R"({"method":"PUT","path":"/_store/","nth":2,"count":2,"drop":true})",
      R"({"method":"POST","path":"/commits","nth":1,"status":503})",
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    lakefs_server().control("reset");
    auto lakefs = backend();
    std::vector<records::Snapshot> saved;
    for (int i = 0; i < 3; ++i) saved.push_back(snapshot_of({decision("f" + std::to_string(i))}, at(i)));
    for (const auto& s : saved) run(lakefs.save(s));
    lakefs_server().control("fault", fault);
    EXPECT_FALSE(run(lakefs.flush()).has_value());
    EXPECT_EQ(lakefs.pending_count(), 3u);

    auto late = snapshot_of({decision("late")}, at(9));
    run(lakefs.save(late));
    auto flushed = run(lakefs.flush());
    ASSERT_TRUE(flushed.has_value()) << flushed.error().display();
    EXPECT_EQ(flushed->snapshot_count, 4u);
    saved.push_back(late);

    // Queue order survives: the put-back snapshots come first, the late one last.
    std::vector<std::string> expected_order;
    for (const auto& s : saved) {
      expected_order.push_back("snapshots/" + id_of(s) + ".json");
      expected_order.push_back("decisions/" + id_of(s.decisions[0]) + ".json");
    }
    auto links = linked_paths(seen_requests());
    ASSERT_GE(links.size(), expected_order.size());
    EXPECT_EQ(std::vector<std::string>(links.end() - expected_order.size(), links.end()), expected_order);

    const json::Object tree = last_commit().at("tree").as_object();
    for (const auto& s : saved) {
      auto found = tree.find("snapshots/" + id_of(s) + ".json");
      ASSERT_NE(found, tree.end());
      EXPECT_EQ(found->second.as_string(), records::to_json(s));
    }
    EXPECT_EQ(tree.size(), 8u) << "each snapshot and decision exactly once";
  }
}

// Snapshot objects put on the branch directly, named by id.
void put_snapshots(const std::vector<records::Snapshot>& snapshots, const std::string& extra = "") {
  std::string payload = "{";
  for (const auto& s : snapshots) {
    payload += json_text("snapshots/" + id_of(s) + ".json") + ":" + json_text(records::to_json(s)) + ",";
  }
  payload += extra;
  if (payload.back() == ',') payload.pop_back();
  payload += "}";
  lakefs_server().control("objects", payload);
}

TEST_F(LakeFSTest, QueryFollowsThePagesOfTheListing) {
  std::vector<records::Snapshot> snapshots;
  for (int i = 0; i < 250; ++i) {
    auto s = snapshot_of({decision(i % 2 ? "odd" : "even")}, at(i));
    snapshots.push_back(s);
  }
  put_snapshots(snapshots, json_text("snapshots/readme.txt") + ":\"x\"," + json_text("snapshots/broken.json") +
                               ":\"{\"");
  auto lakefs = backend();

  auto all = run(lakefs.query({}));
  ASSERT_TRUE(all.has_value()) << all.error().display();
  ASSERT_EQ(all->size(), 250u);
  EXPECT_TRUE(std::is_sorted(all->begin(), all->end(), [](const auto& a, const auto& b) {
    return a.metadata.timestamp > b.metadata.timestamp;
  }));
  std::vector<std::string> afters;
  for (const auto& r : seen_requests()) {
    if (r.path.ends_with("/objects/ls")) afters.push_back(r.query_value("after"));
  }
  ASSERT_EQ(afters.size(), 3u) << "252 objects in pages of 100";
  EXPECT_EQ(afters[0], "");

  records::SnapshotQuery odd;
  odd.function_name = "odd";
  odd.offset = 100;
  auto page = run(lakefs.query(odd));
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->size(), 25u);
  for (const auto& s : *page) EXPECT_EQ(s.decisions[0].function_name, "odd");

  lakefs_server().control("reset");
  put_snapshots(snapshots);
  records::SnapshotQuery limited;
  limited.limit = 3;
  EXPECT_EQ(run(lakefs.query(limited))->size(), 3u);
  EXPECT_EQ(seen_requests().size(), 1u + 3u) << "one listing, three downloads, then it stops";
  limited.limit = 0;
  EXPECT_TRUE(run(lakefs.query(limited))->empty());
  records::SnapshotQuery beyond;
  beyond.offset = 250;
  EXPECT_TRUE(run(lakefs.query(beyond))->empty());
}

TEST_F(LakeFSTest, ACopySharesTheQueue) {
  auto lakefs = backend();
  auto copy = lakefs.clone();
  run(copy.save(snapshot_of({decision("a")})));
  EXPECT_EQ(lakefs.pending_count(), 1u);
  EXPECT_EQ(run(lakefs.flush())->snapshot_count, 1u);
  EXPECT_EQ(copy.pending_count(), 0u);
}

}  // namespace
}  // namespace quillmere::storage
