"""A short tour: build the parts of a recorded decision and look at them."""

import quillmere_ai as qa


def main():
    inputs = [qa.Input("prompt", "Should this loan be approved?", "str"),
              qa.Input("applicant", {"income": 52000, "history": [1, 1, 0]}, "dict")]
    output = qa.Output("decision", "approve", "str").with_confidence(0.93)
    model = qa.ModelParameters("gpt-4o").with_provider("openai").with_parameter("temperature", 0.2)
    context = qa.ExecutionContext().with_runtime_version("3.11").with_random_seed(42)
    card = qa.Scorecard().add_score("accuracy", 0.9, 2.0).add_score("latency", 0.6, 1.0)
    agent = qa.AgentMetadata("underwriter-1", "reviewer").add_tool_call(
        qa.ToolCallMetadata("call-1", "credit_lookup", '{"id": 7}').with_result("score=712"))

    print(f"quillmere_ai {qa.__version__}")
    for item in inputs:
        print("input: ", item.to_dict())
    print("output:", output.to_dict())
    print("model: ", model.model_name, model.provider, model.parameters)
    print("context:", context.runtime_version, context.random_seed)
    print("composite score:", round(card.composite_score, 4))
    print("agent:", agent)


if __name__ == "__main__":
    main()
