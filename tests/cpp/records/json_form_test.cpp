#include "records/json_form.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "record_samples.hpp"
#include "util/sha256.hpp"

namespace quillmere::records {
namespace {

using testing::fresh_decision;
using testing::filled_decision;

constexpr std::string_view kFreshMetadata =
    R"({"snapshot_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","timestamp":"2025-01-02T03:04:05Z",)"
    R"("schema_version":"1.0","sdk_version":"2.5.1","created_by":null,"checksum":null})";

const std::string kFreshDecision =
    R"({"metadata":)" + std::string(kFreshMetadata) +
    R"(,"context":{"runtime_version":null,"dependencies":{},"random_seed":null,"environment_variables":{},)"
    R"("hardware_info":{}},"function_name":"f","module_name":null,"inputs":[],"outputs":[],)"
    R"("model_parameters":null,"execution_time_ms":null,"error":null,"error_type":null,"scorecard":null,)"
    R"("experiment":null,"agent":null,"hardware":null,"tags":{}})";

constexpr std::string_view kFilledDecision =
    R"({"metadata":{"snapshot_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","timestamp":"2025-01-02T03:04:05.120Z",)"
    R"("schema_version":"1.0","sdk_version":"2.5.1","created_by":"ci","checksum":"abc"},)"
    R"("context":{"runtime_version":"3.11","dependencies":{"numpy":"1.26"},"random_seed":-5,)"
    R"("environment_variables":{"HOME":"/h"},"hardware_info":{"cores":8}},)"
    R"("function_name":"score\n\"x\"","module_name":"m",)"
    R"("inputs":[{"name":"prompt","value":{"a":"t\u0001","b":1},"data_type":"dict","schema_version":"1.0"}],)"
    R"("outputs":[{"name":"label","value":"yes","data_type":"str","confidence":0.75,"schema_version":"1.0"},)"
    R"({"name":"n","value":2.0,"data_type":"float","confidence":null,"schema_version":"1.0"}],)"
    R"("model_parameters":{"model_name":"gpt-4o","model_version":null,"provider":"openai",)"
    R"("parameters":{"max_tokens":256,"temperature":0.7},"hyperparameters":{},"weights_hash":null},)"
    R"("execution_time_ms":12.5,"error":"boom","error_type":null,)"
    R"("scorecard":{"metrics":{"acc":0.9},"weights":{"acc":2.0},"metadata":{}},)"
    R"("experiment":{"experiment_id":"exp","run_index":1,"total_runs":3,"tags":{"arm":"b"}},)"
    R"("agent":{"agent_id":"a1","role":"planner","handoff_from":"a0",)"
    R"("tool_calls":[{"tool_id":"t1","tool_name":"search","arguments":"{\"q\":1}","result":"ok"}],"metadata":{}},)"
    R"("hardware":{"device_type":"gpu","device_name":"a100","vram_gb":24.5,"compute_units":108,)"
    R"("provider":"unknown","metadata":{}},"tags":{"a":"2","z":"1"}})";

TEST(JsonForm, FreshDecisionIsWrittenWithEveryKeyInOrder) {
  DecisionSnapshot d = fresh_decision();
  d.metadata.checksum.reset();
  EXPECT_EQ(to_json(d), kFreshDecision);
  // Pins the hash of those bytes too: a checksum made anywhere else must agree.
  d.update_checksum();
  EXPECT_EQ(d.metadata.checksum, "6666951e65be002686fa9dc9c9f7fcbfbcc76dafa853a7ee23876e35bd978133");
}

TEST(JsonForm, FilledDecisionIsWrittenByteForByte) {
  EXPECT_EQ(to_json(filled_decision()), kFilledDecision);
}

TEST(JsonForm, SnapshotWritesItsDecisionsInFullAndItsTypeName) {
  Snapshot s(SnapshotType::Session);
  s.metadata = testing::sample_metadata();
  DecisionSnapshot d = fresh_decision();
  d.metadata.checksum.reset();
  s.decisions.push_back(d);
  EXPECT_EQ(to_json(s), R"({"metadata":)" + std::string(kFreshMetadata) + R"(,"decisions":[)" + kFreshDecision +
                            R"(],"snapshot_type":"Session"})");
}

TEST(JsonForm, DecisionAsSnapshotIsTheSnapshotCarryingItAlone) {
  for (const DecisionSnapshot& d : {fresh_decision(), filled_decision()}) {
    Snapshot carrier;
    carrier.metadata = d.metadata;
    carrier.decisions.push_back(d);
    carrier.snapshot_type = SnapshotType::Decision;
    EXPECT_EQ(to_json_as_snapshot(d), to_json(carrier));
  }
}

TEST(JsonForm, NamedEntryPointsWriteAndReadTheSameForm) {
  DecisionSnapshot d = filled_decision();
  auto written = decision_snapshot_to_json(d);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, kFilledDecision);
  auto read = decision_snapshot_from_json(*written);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, d);

  Snapshot s(SnapshotType::Session);
  s.add_decision(d);
  auto written_snapshot = snapshot_to_json(s);
  ASSERT_TRUE(written_snapshot) << written_snapshot.error();
  EXPECT_EQ(*written_snapshot, to_json(s));
  auto read_snapshot = snapshot_from_json(*written_snapshot);
  ASSERT_TRUE(read_snapshot) << read_snapshot.error().display();
  EXPECT_EQ(*read_snapshot, s);
}

// A value of `levels` nested arrays, with a string holding brackets inside.
json::Value nested_value(int levels) {
  json::Value value("[{\"");
  for (int i = 0; i < levels; ++i) value = json::Value(json::Array{std::move(value)});
  return value;
}

TEST(JsonForm, DeepestFreeFormValueReadsBackAndOneLevelMoreIsNotStored) {
  // Every place a free-form value sits in a snapshot's decision.
  using Place = void (*)(DecisionSnapshot&, json::Value);
  const std::vector<std::pair<const char*, Place>> places = {
      {"input", [](DecisionSnapshot& d, json::Value v) { d.inputs.emplace_back("x", std::move(v), "list"); }},
      {"output", [](DecisionSnapshot& d, json::Value v) { d.outputs.emplace_back("x", std::move(v), "list"); }},
      {"parameter", [](DecisionSnapshot& d, json::Value v) {
         d.model_parameters.emplace("m");
         d.model_parameters->with_parameter("k", std::move(v));
       }},
      {"hardware_info", [](DecisionSnapshot& d, json::Value v) { d.context.hardware_info.emplace("k", std::move(v)); }},
      {"agent metadata", [](DecisionSnapshot& d, json::Value v) {
         d.agent.emplace("a", "r");
         d.agent->metadata.emplace("k", std::move(v));
       }},
  };
  for (const auto& [where, place] : places) {
    SCOPED_TRACE(where);
    DecisionSnapshot deepest = fresh_decision();
    place(deepest, nested_value(kMaxValueLevels));
    Snapshot s(SnapshotType::Decision);
    s.add_decision(deepest);
    auto written = snapshot_to_json(s);
    ASSERT_TRUE(written) << written.error();
    auto read = snapshot_from_json(*written);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, s);

    DecisionSnapshot deeper = fresh_decision();
    place(deeper, nested_value(kMaxValueLevels + 1));
    Snapshot refused(SnapshotType::Decision);
    refused.add_decision(deeper);
    auto not_written = snapshot_to_json(refused);
    ASSERT_FALSE(not_written);
    EXPECT_EQ(not_written.error(), "record nested 128 levels deep; at most 127 can be read back");
    // The decision alone opens fewer levels and still reads back.
    EXPECT_TRUE(decision_snapshot_to_json(deeper));
  }
}

TEST(JsonForm, ManyBracketsInAShallowRecordAreWritten) {
  // More brackets than levels can be read, yet only a few levels deep, some of
  // them inside a string: the record is written and reads back.
  json::Array wide(300, json::Value(json::Array{}));
  wide.emplace_back(std::string(300, '['));
  DecisionSnapshot d = fresh_decision();
  d.inputs.emplace_back("wide", json::Value(std::move(wide)), "list");
  auto written = decision_snapshot_to_json(d);
  ASSERT_TRUE(written) << written.error();
  auto read = decision_from_json(*written);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, d);
}

TEST(JsonForm, ReadingTheWrittenFormGivesTheSameRecord) {
  DecisionSnapshot d = filled_decision();
  auto read = decision_from_json(to_json(d));
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, d);

  Snapshot s(SnapshotType::Batch);
  s.add_decision(d).add_decision(fresh_decision());
  auto read_snapshot = snapshot_from_json(to_json(s));
  ASSERT_TRUE(read_snapshot) << read_snapshot.error().display();
  EXPECT_EQ(*read_snapshot, s);
}

// The metadata and a decision with only its required keys, for building inputs.
const std::string kMeta = std::string(kFreshMetadata);
const std::string kMinimal = R"({"metadata":)" + kMeta + R"(,"context":{},"function_name":"f","inputs":[],"outputs":[])";

// The minimal decision with the field `key` holding `value` (written as
// given): in place when it is one of the required keys, else added at the end.
std::string decision_with(std::string_view key, std::string_view value) {
  const std::pair<std::string_view, std::string> required[] = {
      {"metadata", kMeta}, {"context", "{}"}, {"function_name", "\"f\""}, {"inputs", "[]"}, {"outputs", "[]"}};
  std::string out = "{";
  bool placed = false;
  for (const auto& [name, text] : required) {
    if (out.size() > 1) out += ',';
    out += "\"" + std::string(name) + "\":" + (name == key ? std::string(value) : text);
    placed |= name == key;
  }
  if (!placed) out += ",\"" + std::string(key) + "\":" + std::string(value);
  return out + "}";
}

TEST(JsonForm, ReaderTakesObjectAndArrayFormsWithDefaultsAndSkippedKeys) {
  auto minimal = decision_from_json(kMinimal + "}");
  ASSERT_TRUE(minimal) << minimal.error().display();
  EXPECT_FALSE(minimal->module_name || minimal->model_parameters || minimal->execution_time_ms || minimal->error ||
               minimal->error_type || minimal->scorecard || minimal->experiment || minimal->agent || minimal->hardware);
  EXPECT_TRUE(minimal->tags.empty());
  EXPECT_EQ(minimal->metadata.snapshot_id.to_string(), testing::kSampleId);

  // Unknown keys are skipped whatever they hold, and deeper than the nesting budget.
  std::string deep = std::string(300, '[') + std::string(300, ']');
  auto skipped = decision_from_json(R"({"zzz":{"a":[1,{"b":null}],"c":"\u00e9"},"deep":)" + deep + "," +
                                    kMinimal.substr(1) + R"(,"tags":{"k":"v"}})");
  ASSERT_TRUE(skipped) << skipped.error().display();
  EXPECT_EQ(skipped->tags.at("k"), "v");

  // A key with escapes is compared after decoding.
  auto escaped_key = decision_from_json(R"({"metadata":)" + kMeta +
                                        R"(,"context":{},"function\u005fname":"g","inputs":[],"outputs":[]})");
  ASSERT_TRUE(escaped_key) << escaped_key.error().display();
  EXPECT_EQ(escaped_key->function_name, "g");

  // 14 elements: tags take their default. Whitespace is allowed between all tokens.
  auto array = decision_from_json(" [ " + kMeta + " ,\t[null,{},null],\"f\",null,[],[],null,null,null,null,null,"
                                  "null,null,null ]\r\n ");
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(array->function_name, "f");
  EXPECT_TRUE(array->tags.empty());

  auto snapshot = snapshot_from_json("[" + kMeta + ",[],\"Batch\"]");
  ASSERT_TRUE(snapshot) << snapshot.error().display();
  EXPECT_EQ(snapshot->snapshot_type, SnapshotType::Batch);
  auto object_type = snapshot_from_json(R"({"metadata":)" + kMeta + R"(,"decisions":[],"snapshot_type":{"Session":null}})");
  ASSERT_TRUE(object_type) << object_type.error().display();
  EXPECT_EQ(object_type->snapshot_type, SnapshotType::Session);
}

TEST(JsonForm, ReaderFieldKindsAndDefaults) {
  auto input = decision_from_json(decision_with("inputs", R"([{"name":"x","value":2,"data_type":"int"}])"));
  ASSERT_TRUE(input) << input.error().display();
  ASSERT_EQ(input->inputs.size(), 1u);
  EXPECT_EQ(input->inputs[0].schema_version, "1.0");
  EXPECT_EQ(input->inputs[0].value, json::Value(uint64_t{2}));

  auto seconds = decision_from_json(decision_with("execution_time_ms", "2"));
  ASSERT_TRUE(seconds);
  EXPECT_EQ(seconds->execution_time_ms, 2.0);

  auto hardware = decision_from_json(decision_with(
      "hardware", R"({"device_type":"gpu","device_name":"a","vram_gb":24,"compute_units":4294967295,"provider":"p"})"));
  ASSERT_TRUE(hardware) << hardware.error().display();
  EXPECT_EQ(hardware->hardware->vram_gb, 24.0f);
  EXPECT_EQ(hardware->hardware->compute_units, 4294967295u);

  auto agent = decision_from_json(decision_with("agent", R"({"agent_id":"a","role":"r"})"));
  ASSERT_TRUE(agent) << agent.error().display();
  EXPECT_TRUE(agent->agent->tool_calls.empty());
  EXPECT_FALSE(agent->agent->handoff_from);

  auto context = decision_from_json(decision_with("context", R"({"random_seed":-9223372036854775808})"));
  ASSERT_TRUE(context) << context.error().display();
  EXPECT_EQ(context->context.random_seed, INT64_MIN);

  // 2025-01-02T05:04:05+02:00 is held as 03:04:05 UTC.
  std::string offset_meta = kMeta;
  offset_meta.replace(offset_meta.find("03:04:05Z"), 9, "05:04:05+02:00");
  auto offset = decision_from_json(R"({"metadata":)" + offset_meta + kMinimal.substr(kMinimal.find(",\"context\"")) + "}");
  ASSERT_TRUE(offset) << offset.error().display();
  EXPECT_EQ(format_rfc3339(offset->metadata.timestamp), "2025-01-02T03:04:05Z");

  // Other UUID forms read as the same id and are written back hyphenated.
  std::string braced_meta = kMeta;
  braced_meta.replace(braced_meta.find(testing::kSampleId), 36, "{67E55044-10B1-426F-9247-BB680E5FE0C8}");
  auto braced = decision_from_json(R"({"metadata":)" + braced_meta + kMinimal.substr(kMinimal.find(",\"context\"")) + "}");
  ASSERT_TRUE(braced) << braced.error().display();
  EXPECT_NE(to_json(*braced).find(testing::kSampleId), std::string::npos);
}

TEST(JsonForm, A32BitFloatIsTheNearestToTheNumberAsWritten) {
  struct Case {
    std::string_view text;
    float expected;
  };
  const Case cases[] = {
      {"24", 24.0f},
      {"24.5", 24.5f},
      {"16777217", 16777216.0f},  // halfway between two floats: to even
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      // Just above the halfway point between 1 and the next float, but so little
      // that the nearest 64-bit float is the halfway point itself: rounding
      // through it would give 1.
      {"1.00000005960464477539062500001", std::nextafter(1.0f, 2.0f)},
      {"0.99999997019767761230468749999", std::nextafter(1.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    auto read = decision_from_json(decision_with(
        "hardware", R"({"device_type":"gpu","device_name":"a","vram_gb":)" + std::string(c.text) +
                        R"(,"compute_units":1,"provider":"p"})"));
    ASSERT_TRUE(read) << c.text << ": " << read.error().display();
    EXPECT_EQ(read->hardware->vram_gb, c.expected) << c.text;
  }
}

TEST(JsonForm, NonFiniteFloatsAreWrittenNullAndReadBackWithoutLoss) {
  DecisionSnapshot d = fresh_decision();
  d.execution_time_ms = std::nan("");
  Output out("o", nullptr, "none");
  out.with_confidence(std::nan(""));
  d.outputs.push_back(out);
  Scorecard card;
  card.add_score("inf", INFINITY, 1.0);
  d.scorecard = card;
  HardwareMetadata hw("gpu", "g");
  hw.with_vram(NAN);
  d.hardware = hw;
  std::string text = to_json(d);
  EXPECT_NE(text.find(R"("execution_time_ms":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("confidence":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("metrics":{"inf":null})"), std::string::npos);
  EXPECT_NE(text.find(R"("vram_gb":null)"), std::string::npos);

  // The optional ones come back absent; the required floats come back NaN,
  // so the record stays readable and writes the same text again.
  auto read = decision_from_json(text);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_FALSE(read->execution_time_ms);
  EXPECT_FALSE(read->outputs[0].confidence);
  EXPECT_TRUE(std::isnan(read->scorecard->metrics.at("inf")));
  EXPECT_TRUE(std::isnan(read->hardware->vram_gb));
  EXPECT_EQ(to_json(*read), text);
}

// Reader errors. The place is marked with '|' in the input, which the test
// removes; all inputs are one line, so the column is the marker's offset.
struct ErrorCase {
  std::string input;
  std::string message;
};

template <class Read>
void expect_errors(const std::vector<ErrorCase>& cases, Read read) {
  for (const ErrorCase& c : cases) {
    size_t mark = c.input.find('|');
    ASSERT_NE(mark, std::string::npos) << c.input;
    std::string text = c.input;
    text.erase(mark, 1);
    auto result = read(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().message, c.message) << text;
    EXPECT_EQ(result.error().line, 1u) << text;
    EXPECT_EQ(result.error().column, mark) << text << "\n" << result.error().display();
  }
}

TEST(JsonForm, DecisionReaderErrorsAndTheirPlaces) {
  const std::string hw = R"({"device_type":"gpu","device_name":"a","vram_gb":1.5,"compute_units":)";
  // Decision, inputs and the input object are three levels; 124 arrays in the
  // value make 127, one more is the 128th.
  auto input_value = [](int levels, std::string_view mark) {
    return R"([{"name":"x","data_type":"t","value":)" + std::string(levels - 1, '[') + "[" + std::string(mark) +
           std::string(levels, ']') + "}]";
  };
  ASSERT_TRUE(decision_from_json(decision_with("inputs", input_value(124, ""))));

  expect_errors(
      {
          {R"({"metadata":)" + kMeta + R"(,"context":{},"function_name":"f","inputs":[]}|)", "missing field `outputs`"},
          {R"({"context":{},"function_name":"f","inputs":[]}|)", "missing field `metadata`"},
          {R"({"function_name":"f","function_name" |:"f"})", "duplicate field `function_name`"},
          {R"({"function_name":"f","function_name"}|)", "duplicate field `function_name`"},
          {kMinimal + R"(,"zzz":[1,]|})", "trailing comma"},
          {kMinimal + R"(,"zzz":{"a":1,}|})", "trailing comma"},
          {kMinimal + R"(,"zzz":[[1],{"a":[]},]|})", "trailing comma"},
          {kMinimal + R"(,"zzz":[1,}|})", "expected value"},
          {"[" + kMeta + R"(,{},"f",null,[],[],null,null,null,null,null,null,null,null,{},1|])", "trailing characters"},
          {"[" + kMeta + R"(,{},"f",null,[],[],null,null,null,null,null,null,null,null,{},]|)", "trailing comma"},
          {"[" + kMeta + R"(,{},"f"]|)", "invalid length 3, expected struct DecisionSnapshot with 15 elements"},
          {"[" + kMeta + R"(,{},"f")" + "|", "EOF while parsing a list"},
          {decision_with("execution_time_ms", "\"fast\"|"), "invalid type: string \"fast\", expected f64"},
          {decision_with("function_name", "null|"), "invalid type: null, expected a string"},
          {R"({"function_name":|[]})", "invalid type: sequence, expected a string"},
          {R"({"context":null|})", "invalid type: null, expected struct ExecutionContext"},
          {R"({"metadata":true|})", "invalid type: boolean `true`, expected struct SnapshotMetadata"},
          {decision_with("model_parameters", "no|pe"), "expected ident"},
          {decision_with("model_parameters", R"(["m",null,null,{},{}]|)"),
           "invalid length 5, expected struct ModelParameters with 6 elements"},
          {decision_with("hardware", hw + "8}|"), "missing field `provider`"},
          {decision_with("hardware", hw + "-1|"), "invalid value: integer `-1`, expected u32"},
          {decision_with("hardware", hw + "4294967296|"), "invalid value: integer `4294967296`, expected u32"},
          {decision_with("hardware", hw + "8.0|"), "invalid type: floating point `8.0`, expected u32"},
          {decision_with("hardware", hw + "1e2|"), "invalid type: floating point `100.0`, expected u32"},
          // Integers past 64 bits are still integers: out of range, not of the wrong type.
          {decision_with("hardware", hw + "100000000000000000000|"),
           "invalid value: integer `100000000000000000000`, expected u32"},
          {decision_with("hardware", hw + "-100000000000000000000|"),
           "invalid value: integer `-100000000000000000000`, expected u32"},
          {decision_with("context", R"({"random_seed":18446744073709551616|})"),
           "invalid value: integer `18446744073709551616`, expected i64"},
          {decision_with("context", R"({"random_seed":-9223372036854775809|})"),
           "invalid value: integer `-9223372036854775809`, expected i64"},
          {decision_with("context", R"({"random_seed":-0|})"), "invalid type: floating point `-0.0`, expected i64"},
          {decision_with("context", R"({"random_seed":9223372036854775808|})"),
           "invalid value: integer `9223372036854775808`, expected i64"},
          {decision_with("context", R"({"random_seed":1.5|})"), "invalid type: floating point `1.5`, expected i64"},
          {decision_with("context", R"([null,{}]|)"), "invalid length 2, expected struct ExecutionContext with 5 elements"},
          {decision_with("agent", R"({"agent_id":"a","role":"r","tool_calls":null|})"),
           "invalid type: null, expected a sequence"},
          {decision_with("scorecard", R"({"metrics":{},"weights":{}}|)"), "missing field `metadata`"},
          {decision_with("scorecard", R"({"metrics":{"a":"x"|},"weights":{},"metadata":{}})"),
           "invalid type: string \"x\", expected f64"},
          {decision_with("tags", R"({"k":1|})"), "invalid type: integer `1`, expected a string"},
          {decision_with("tags", R"(|[])"), "invalid type: sequence, expected a map"},
          {decision_with("experiment", R"({"experiment_id":"e","run_index":1,"total_runs":2,"tags":{"a":"b",}|})"),
           "trailing comma"},
          {R"({"metadata":{"snapshot_id":"abc"|})", "UUID parsing failed: invalid length: expected length 32 for simple format, found 3"},
          {R"({"metadata":{"snapshot_id":5|})", "invalid type: integer `5`, expected a UUID string"},
          {R"({"metadata":{"snapshot_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","timestamp":"2025-01-02"|})",
           "premature end of input"},
          {kMinimal + "} {|}", "trailing characters"},
          {decision_with("function_name", "\"\xff\"|"), "invalid unicode code point"},
          {decision_with("inputs", input_value(125, "|")), "recursion limit exceeded"},
          {R"({"inputs":[{"name":"x","data_type":"int"}|]})", "missing field `value`"},
          {"\"decision\"|", "invalid type: string \"decision\", expected struct DecisionSnapshot"},
          {"|", "EOF while parsing a value"},
      },
      decision_from_json);
}

TEST(JsonForm, SnapshotReaderErrorsAndTheirPlaces) {
  const std::string head = R"({"metadata":)" + kMeta + R"(,"decisions":[],"snapshot_type":)";
  expect_errors(
      {
          {"[" + kMeta + ",[]]|", "invalid length 2, expected struct Snapshot with 3 elements"},
          {head + "\"decision\"|}", "unknown variant `decision`, expected one of `Decision`, `Batch`, `Session`"},
          {head + R"({"Bat"|:null}})", "unknown variant `Bat`, expected one of `Decision`, `Batch`, `Session`"},
          {head + R"({"Batch":1|}})", "invalid type: integer `1`, expected unit"},
          {head + R"({"Batch":null|,"x":1}})", "expected value"},
          {head + R"({5|:null}})", "invalid type: integer `5`, expected variant identifier"},
          {head + "5|}", "expected value"},
          {head + "n|ull}", "expected value"},
          {R"({"metadata":)" + kMeta + R"(,"decisions":[]}|)", "missing field `snapshot_type`"},
          {R"({"metadata":)" + kMeta + R"(,"decisions":|{},"snapshot_type":"Batch"})",
           "invalid type: map, expected a sequence"},
      },
      snapshot_from_json);
}

}  // namespace
}  // namespace quillmere::records
