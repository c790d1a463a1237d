#include "records/snapshot.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "json/writer.hpp"
#include "records/checksum.hpp"
#include "records/json_form.hpp"
#include "records/snapshot_query.hpp"
#include "util/sha256.hpp"

namespace quillmere::records {
namespace {

// The checksum a record must hold when its previous checksum was `previous`.
template <class Record>
std::string expected_checksum(Record record, std::optional<std::string> previous) {
  record.metadata.checksum = std::move(previous);
  return sha256_hex(to_json(record));
}

TEST(Snapshot, FreshMetadataHasANewV4IdTheVersionsAndNoAuthor) {
  DecisionSnapshot a("f");
  DecisionSnapshot b("f");
  EXPECT_NE(a.metadata.snapshot_id, b.metadata.snapshot_id);
  EXPECT_EQ(a.metadata.snapshot_id.version(), 4);
  EXPECT_EQ(a.metadata.schema_version, "1.0");
  EXPECT_EQ(a.metadata.sdk_version, "2.5.1");
  EXPECT_FALSE(a.metadata.created_by);
  EXPECT_NE(a.metadata.checksum, b.metadata.checksum);
  EXPECT_EQ(a.fingerprint(), b.fingerprint());
}

TEST(Snapshot, ConstructorChecksumsTheFormWithANullChecksum) {
  DecisionSnapshot d("f");
  ASSERT_TRUE(d.metadata.checksum);
  EXPECT_EQ(d.metadata.checksum->size(), 64u);
  EXPECT_EQ(*d.metadata.checksum, expected_checksum(d, std::nullopt));
  Snapshot s(SnapshotType::Batch);
  EXPECT_EQ(*s.metadata.checksum, expected_checksum(s, std::nullopt));
}

TEST(Snapshot, EveryBuilderChainsTheChecksumOverThePreviousOne) {
  const std::pair<const char*, std::function<void(DecisionSnapshot&)>> builders[] = {
      {"add_input", [](DecisionSnapshot& d) { d.add_input(Input("x", 1, "int")); }},
      {"add_output", [](DecisionSnapshot& d) { d.add_output(Output("y", "v", "str")); }},
      {"with_model_parameters", [](DecisionSnapshot& d) { d.with_model_parameters(ModelParameters("m")); }},
      {"with_execution_time", [](DecisionSnapshot& d) { d.with_execution_time(-1.5); }},
      {"with_scorecard", [](DecisionSnapshot& d) { d.with_scorecard(Scorecard()); }},
      {"with_agent", [](DecisionSnapshot& d) { d.with_agent(AgentMetadata("a", "r")); }},
      {"with_hardware", [](DecisionSnapshot& d) { d.with_hardware(HardwareMetadata("cpu", "x86")); }},
      {"add_tag", [](DecisionSnapshot& d) { d.add_tag("k", "v"); }},
      {"with_error", [](DecisionSnapshot& d) { d.with_error("failed", std::nullopt); }},
      {"with_module", [](DecisionSnapshot& d) { d.with_module("m"); }},
  };
  DecisionSnapshot d("f");
  for (const auto& [name, build] : builders) {
    std::optional<std::string> previous = d.metadata.checksum;
    build(d);
    EXPECT_NE(d.metadata.checksum, previous) << name;
    EXPECT_EQ(*d.metadata.checksum, expected_checksum(d, previous)) << name;
  }
  // The same change applied again still moves the checksum: it covers the history.
  std::optional<std::string> previous = d.metadata.checksum;
  d.add_tag("k", "v");
  EXPECT_NE(d.metadata.checksum, previous);
}

TEST(Snapshot, BuildersReplaceWhatTheyReplace) {
  DecisionSnapshot d("f");
  d.add_tag("k", "a").add_tag("k", "b");
  EXPECT_EQ(d.tags.size(), 1u);
  EXPECT_EQ(d.tags.at("k"), "b");
  d.with_error("first", "TypeError").with_error("failed", std::nullopt);
  EXPECT_EQ(d.error, "failed");
  EXPECT_FALSE(d.error_type);
  EXPECT_NE(to_json(d).find(R"("error":"failed","error_type":null)"), std::string::npos);
}

TEST(Snapshot, AddDecisionRefreshesOnlyTheSnapshotsChecksum) {
  Snapshot s(SnapshotType::Batch);
  EXPECT_TRUE(s.decisions.empty());
  EXPECT_EQ(name(s.snapshot_type), "Batch");
  DecisionSnapshot d("f");
  std::optional<std::string> previous = s.metadata.checksum;
  s.add_decision(d);
  EXPECT_EQ(s.decisions[0].metadata.checksum, d.metadata.checksum);
  EXPECT_EQ(*s.metadata.checksum, expected_checksum(s, previous));
}

TEST(Snapshot, TypeNamesAreExact) {
  for (SnapshotType t : {SnapshotType::Decision, SnapshotType::Batch, SnapshotType::Session}) {
    EXPECT_EQ(snapshot_type_from_name(name(t)), t);
  }
  EXPECT_FALSE(snapshot_type_from_name("decision"));
}

TEST(Fingerprint, HashesNameInputsAndModelNameWithoutSeparators) {
  DecisionSnapshot bare("fx1");
  EXPECT_EQ(bare.fingerprint(), "46989e2bb7f27c9600362112970a5a25b85a86f570b8d5f1095981a405909a04");  // sha256("fx1")
  DecisionSnapshot with_input("f");
  with_input.add_input(Input("x", uint64_t{1}, "int"));
  EXPECT_EQ(with_input.fingerprint(), bare.fingerprint());

  // Object values are hashed in their sorted text form.
  DecisionSnapshot object_input("f");
  object_input.add_input(Input("x", json::Object{{"b", 1}, {"a", 2.0}}, "dict"));
  EXPECT_EQ(object_input.fingerprint(), sha256_hex(R"(fx{"a":2.0,"b":1})"));

  DecisionSnapshot base("f");
  base.add_input(Input("x", "v", "str")).with_model_parameters(ModelParameters("m"));
  DecisionSnapshot other = base;
  other.add_output(Output("o", 1, "int")).add_tag("k", "v").with_module("mod").with_execution_time(5.0);
  ModelParameters provided("m");
  provided.with_provider("p");
  other.with_model_parameters(provided);
  other.inputs[0].data_type = "text";
  EXPECT_EQ(other.fingerprint(), base.fingerprint());
  other.with_model_parameters(ModelParameters("m2"));
  EXPECT_NE(other.fingerprint(), base.fingerprint());
}

TEST(SnapshotQuery, RepresentationShowsTheFunctionNameOnly) {
  SnapshotQuery query;
  EXPECT_EQ(query.representation(), "SnapshotQuery(function_name=None)");
  query.with_function_name("score").with_limit(0).with_tag("a", "1").with_tag("a", "2");
  EXPECT_EQ(query.representation(), R"(SnapshotQuery(function_name=Some("score")))");
  EXPECT_EQ(query.tags->size(), 1u);
  EXPECT_EQ(query.tags->at("a"), "2");
  EXPECT_EQ(query.limit, 0u);
  EXPECT_EQ(SnapshotQuery().with_function_name("a\"b\n").representation(),
            R"(SnapshotQuery(function_name=Some("a\"b\n")))");
}

TEST(Outputs, JsonArrayHoldsOneSortedObjectPerOutput) {
  Output first("a", 1, "int");
  first.with_confidence(0.9);
  Output second("b", "x", "str");
  EXPECT_EQ(json::to_text(outputs_to_json_array({first, second})),
            R"([{"confidence":0.9,"data_type":"int","name":"a","schema_version":"1.0","value":1},)"
            R"({"confidence":null,"data_type":"str","name":"b","schema_version":"1.0","value":"x"}])");
  EXPECT_EQ(json::to_text(outputs_to_json_array({})), "[]");
}

}  // namespace
}  // namespace quillmere::records
