#pragma once
// A corpus of realistic decisions for the JSON benchmarks: a prompt of a few
// hundred words, a customer object, a response, a label with confidence,
// model parameters, an agent with tool calls and a handful of tags; 3 to 6 KB
// of JSON each. Deterministic for a given seed.
#include <random>
#include <string>
#include <vector>

#include "records/snapshot.hpp"

namespace quillmere::bench {

class CorpusMaker {
 public:
  explicit CorpusMaker(uint64_t seed) : rng_(seed) {}

  records::DecisionSnapshot decision(size_t prompt_words) {
    using namespace records;
    static const char* kFunctions[] = {"classify_ticket", "summarize_document", "route_request", "extract_entities",
                                       "score_lead"};
    DecisionSnapshot d(kFunctions[below(5)]);
    d.module_name = "app.pipelines.support";
    d.context.with_runtime_version("3.11.7");
    d.context.with_dependency("openai", "1.40.0");
    d.context.with_dependency("pydantic", "2.8.2");
    d.context.with_random_seed(42);

    d.inputs.emplace_back("prompt", prose(prompt_words), "str");
    json::Object customer;
    customer.emplace("id", static_cast<uint64_t>(rng_() % 10'000'000));
    customer.emplace("tier", below(2) ? "gold" : "standard");
    customer.emplace("locale", "fr-FR");
    customer.emplace("history", json::Array{json::Value(uint64_t{3}), json::Value(17.5), json::Value(int64_t{-2})});
    customer.emplace("verified", true);
    d.inputs.emplace_back("customer", customer, "dict");
    d.inputs.emplace_back("max_items", uint64_t{5}, "int");

    d.outputs.emplace_back("response", prose(prompt_words / 3), "str");
    Output label("label", below(2) ? "billing" : "technical", "str");
    label.with_confidence(static_cast<double>(below(1000)) / 1000);
    d.outputs.push_back(label);
    json::Object scores;
    for (const char* k : {"billing", "technical", "account", "other"}) scores.emplace(k, static_cast<double>(below(1000)) / 997);
    d.outputs.emplace_back("scores", scores, "dict");

    ModelParameters model("gpt-4o");
    model.with_provider("openai");
    model.model_version = "2024-08-06";
    model.with_parameter("temperature", 0.2);
    model.with_parameter("max_tokens", uint64_t{512});
    model.with_parameter("top_p", 0.95);
    model.with_parameter("stop", json::Array{json::Value("\n\n"), json::Value("###")});
    d.model_parameters = model;
    d.execution_time_ms = 100 + static_cast<double>(below(500000)) / 1000;

    AgentMetadata agent("support-agent", "router");
    agent.with_handoff("triage-agent");
    for (int i = 0, n = 2 + below(2); i < n; ++i) {
      ToolCallMetadata call("call_" + std::to_string(rng_() % 1'000'000), i ? "lookup_order" : "search_kb",
                            "{\"query\":\"" + prose(6) + "\",\"k\":5}");
      call.with_result(prose(30));
      agent.add_tool_call(call);
    }
    agent.metadata.emplace("framework", "langgraph");
    d.agent = agent;

    d.tags.emplace("env", "prod");
    d.tags.emplace("team", "support");
    d.tags.emplace("release", "1.4.2");
    d.tags.emplace("region", "eu-west-1");
    d.tags.emplace("tenant", "t-" + std::to_string(below(100)));
    d.update_checksum();
    return d;
  }

  std::vector<records::DecisionSnapshot> decisions(size_t count) {
    std::vector<records::DecisionSnapshot> out;
    for (size_t i = 0; i < count; ++i) out.push_back(decision(100 + below(200)));
    return out;
  }

 private:
  std::string prose(size_t words) {
    static const char* kWords[] = {"the", "customer", "reports", "that", "their", "invoice", "shows", "a", "charge",
                                   "of", "42.50", "EUR", "which", "they", "did", "not", "expect;", "please",
                                   "check", "account", "history", "and", "reply", "\"politely\"", "café", "déjà",
                                   "vu", "order", "#1234", "was", "delayed.\n", "thanks!", "support", "team"};
    std::string out;
    for (size_t i = 0; i < words; ++i) {
      if (i) out += ' ';
      out += kWords[below(std::size(kWords))];
    }
    return out;
  }

  int below(size_t n) { return static_cast<int>(rng_() % n); }

  std::mt19937_64 rng_;
};

}  // namespace quillmere::bench
