"""A short tour: record decisions into a SQLite file, query, load and delete them."""

import os
import sys
import tempfile

import quillmere_ai as qa


def record_decision(applicant_id: int, income: int, approve: bool) -> qa.DecisionSnapshot:
    return (
        qa.DecisionSnapshot("score_applicant")
        .with_module("loans.scoring")
        .add_input(qa.Input("applicant", {"id": applicant_id, "income": income}, "dict"))
        .add_output(qa.Output("decision", "approve" if approve else "decline", "str").with_confidence(0.91))
        .with_model_parameters(qa.ModelParameters("gpt-4o").with_provider("openai").with_parameter("temperature", 0.2))
        .with_scorecard(qa.Scorecard().add_score("accuracy", 0.9, 2.0).add_score("latency", 0.6, 1.0))
        .with_agent(qa.AgentMetadata("underwriter-1", "reviewer").add_tool_call(
            qa.ToolCallMetadata("call-1", "credit_lookup", f'{{"id": {applicant_id}}}').with_result("score=712")))
        .with_execution_time(41.5)
        .add_tag("team", "risk")
        .add_tag("region", "eu" if applicant_id % 2 else "us")
    )


def main() -> None:
    if len(sys.argv) > 1:
        tour(sys.argv[1])
        return
    with tempfile.TemporaryDirectory(prefix="quillmere-demo-") as folder:
        tour(os.path.join(folder, "decisions.db"))


def tour(path: str) -> None:
    qa.init()
    backend = qa.SqliteBackend(path)
    print(f"quillmere_ai {qa.__version__}: recording into {path}")

    ids = [backend.save_decision(record_decision(i, 30000 + 9000 * i, i % 3 != 0)) for i in range(1, 6)]
    print(f"saved {len(ids)} decisions; first id {ids[0]}")

    batch = qa.Snapshot("batch")
    for i in range(6, 8):
        batch.add_decision(record_decision(i, 50000, True))
    print(f"saved a batch snapshot {backend.save(batch)}")

    eu = backend.query(qa.SnapshotQuery().with_function_name("score_applicant").with_tag("region", "eu"))
    print(f"query region=eu: {len(eu)} snapshots")
    newest = backend.query(qa.SnapshotQuery().with_limit(2))
    print(f"two newest: {[s.snapshot_type for s in newest]}")

    loaded = backend.load_decision(ids[0])
    print(f"loaded {loaded.function_name} from {loaded.module_name}: tags {loaded.tags}, "
          f"output {loaded.outputs[0].to_dict()}, fingerprint {loaded.fingerprint()[:16]}...")
    print(f"tokens in its input (gpt-4o): {qa.count_tokens(str(loaded.inputs[0].value), 'gpt-4o')}")

    note = "Call Ana at 555-123-4567 or ana@example.com about card 4111 1111 1111 1111"
    print(f"sanitized note: {qa.Sanitizer().sanitize(note).sanitized}")
    estimate = qa.CostCalculator().estimate_cost("gpt-4o", 1200, 300)
    print(f"cost of 1200+300 tokens on gpt-4o: {estimate.total_cost:.6f} {estimate.currency}")
    drift = qa.DriftCalculator().calculate_drift(["approve", "approve", "approved", "decline"])
    print(f"drift of four repeated answers: consensus {drift.consensus_output!r}, outliers {drift.outliers}, "
          f"consistency {drift.consistency_score:.3f}")

    print(f"deleted {ids[-1]}: {backend.delete(ids[-1])}; again: {backend.delete(ids[-1])}")
    print(f"rows left: {len(backend.query(qa.SnapshotQuery()))}; healthy: {backend.health_check()}")


if __name__ == "__main__":
    main()
