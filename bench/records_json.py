#!/usr/bin/env python3
"""The records' JSON form against Python's json module, on the same documents.

1. Reader and writer throughput: the C++ benchmark (bench/records_json_bench of
   a build of this tree) writes its corpus of realistic decisions to a temporary
   file and times the core's reader and writer on it; this script times
   json.loads and json.dumps on the very same documents.
2. One builder call from Python: DecisionSnapshot.add_tag on a decision of about
   2 KB (which rewrites its JSON and hashes it) against json.dumps plus
   hashlib.sha256 of the equivalent dict. Needs quillmere_ai importable from
   the tree's python/ folder (built extension module); skipped otherwise.

Usage: python3 bench/records_json.py [--bench-binary PATH] [--rounds N]
"""

import argparse
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import timeit
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent
READ_GOAL, WRITE_GOAL, BUILDER_GOAL = 3.0, 5.0, 5.0


def find_bench_binary(given):
    if given:
        return Path(given)
    found = sorted(SOURCE_DIR.glob("build*/bench/records_json_bench"), key=lambda p: p.stat().st_mtime)
    if not found:
        sys.exit("no records_json_bench under build*/bench; build it or pass --bench-binary")
    return found[-1]


def core_throughput(binary, corpus_path, rounds):
    """Best bytes per second of the core's reader and writer, by benchmark name."""
    env = dict(os.environ, QUILL_RECORDS_CORPUS=str(corpus_path))
    out = subprocess.run(
        [str(binary), "--benchmark_filter=BM_(Read|Write)Decisions|BM_AddTag2KB", "--benchmark_format=json",
         f"--benchmark_repetitions={rounds}"],
        env=env, check=True, capture_output=True, text=True).stdout
    best = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"]
        value = run.get("bytes_per_second") or 1e9 / run["real_time"]
        best[name] = max(best.get(name, 0.0), value)
    return best


def best_time(fn, rounds, number=1):
    return min(timeit.repeat(fn, repeat=rounds, number=number)) / number


def python_throughput(lines, rounds):
    total = sum(len(line.encode("utf-8")) for line in lines)
    docs = [json.loads(line) for line in lines]
    read = total / best_time(lambda: [json.loads(line) for line in lines], rounds)
    # Default settings, and the byte-equivalent compact UTF-8 form of the records.
    write_default = total / best_time(lambda: [json.dumps(d) for d in docs], rounds)
    write_compact = total / best_time(
        lambda: [json.dumps(d, separators=(",", ":"), ensure_ascii=False) for d in docs], rounds)
    return total, read, write_default, write_compact


def mb(value):
    return f"{value / 1e6:9.1f} MB/s"


def report(name, core, python, goal):
    ratio = core / python
    verdict = "meets" if ratio >= goal else "misses"
    print(f"  {name:8} core {mb(core)}   python {mb(python)}   {ratio:5.1f}x  ({verdict} the {goal:.0f}x goal)")


def throughput_section(binary, rounds):
    with tempfile.TemporaryDirectory() as tmp:
        corpus_path = Path(tmp) / "decisions.jsonl"
        core = core_throughput(binary, corpus_path, rounds)
        lines = corpus_path.read_text(encoding="utf-8").splitlines()
    total, read, write_default, write_compact = python_throughput(lines, rounds)
    print(f"Corpus: {len(lines)} decisions, {total / 1e6:.2f} MB, {total / len(lines) / 1e3:.1f} KB each")
    print(f"  (python writer: json.dumps default {mb(write_default)}, compact UTF-8 {mb(write_compact)}; "
          "the faster one is compared)")
    report("reader", core["BM_ReadDecisions"], read, READ_GOAL)
    report("writer", core["BM_WriteDecisions"], max(write_default, write_compact), WRITE_GOAL)
    return core


def import_module():
    sys.path.insert(0, str(SOURCE_DIR / "python"))
    try:
        import quillmere_ai
        quillmere_ai.DecisionSnapshot("probe").add_tag("k", "v")
        return quillmere_ai
    except (ImportError, AttributeError) as exc:
        print(f"Builder call: skipped, quillmere_ai is not usable from python/ ({exc})")
        return None


def sample_decision(q, words):
    """A decision of about 2 KB built through the Python classes, and the dict of its JSON form."""
    prompt = " ".join(["the customer reports that their invoice shows an unexpected charge"] * words)
    response = "We have refunded the charge; it will appear within five days."
    customer = {"id": 4812, "tier": "gold", "locale": "fr-FR", "history": [3, 17.5, -2], "verified": True}
    d = q.DecisionSnapshot("classify_ticket")
    d.with_module("app.pipelines.support")
    d.add_input(q.Input("prompt", prompt, "str")).add_input(q.Input("customer", customer, "dict"))
    d.add_output(q.Output("label", "billing", "str").with_confidence(0.93))
    d.add_output(q.Output("response", response, "str"))
    d.with_model_parameters(q.ModelParameters("gpt-4o").with_provider("openai")
                            .with_parameter("temperature", 0.2).with_parameter("max_tokens", 512))
    call = q.ToolCallMetadata("call_1", "search_kb", '{"query":"refund policy","k":5}').with_result("3 articles")
    d.with_agent(q.AgentMetadata("support-agent", "router").with_handoff("triage-agent").add_tool_call(call))
    d.with_execution_time(812.5)
    tags = {"env": "prod", "team": "support", "release": "1.4.2", "region": "eu-west-1"}
    for key, value in tags.items():
        d.add_tag(key, value)

    as_dict = {
        "metadata": {"snapshot_id": "67e55044-10b1-426f-9247-bb680e5fe0c8", "timestamp": "2025-01-02T03:04:05.123456Z",
                     "schema_version": "1.0", "sdk_version": "2.5.1", "created_by": None, "checksum": "0" * 64},
        "context": {"runtime_version": None, "dependencies": {}, "random_seed": None,
                    "environment_variables": {}, "hardware_info": {}},
        "function_name": "classify_ticket", "module_name": "app.pipelines.support",
        "inputs": [{"name": "prompt", "value": prompt, "data_type": "str", "schema_version": "1.0"},
                   {"name": "customer", "value": customer, "data_type": "dict", "schema_version": "1.0"}],
        "outputs": [{"name": "label", "value": "billing", "data_type": "str", "confidence": 0.93,
                     "schema_version": "1.0"},
                    {"name": "response", "value": response, "data_type": "str", "confidence": None,
                     "schema_version": "1.0"}],
        "model_parameters": {"model_name": "gpt-4o", "model_version": None, "provider": "openai",
                             "parameters": {"max_tokens": 512, "temperature": 0.2}, "hyperparameters": {},
                             "weights_hash": None},
        "execution_time_ms": 812.5, "error": None, "error_type": None, "scorecard": None, "experiment": None,
        "agent": {"agent_id": "support-agent", "role": "router", "handoff_from": "triage-agent",
                  "tool_calls": [{"tool_id": "call_1", "tool_name": "search_kb",
                                  "arguments": '{"query":"refund policy","k":5}', "result": "3 articles"}],
                  "metadata": {}},
        "hardware": None, "tags": tags,
    }
    return d, as_dict


def builder_section(q, rounds, core):
    d, as_dict = sample_decision(q, 9)
    size = len(json.dumps(as_dict, separators=(",", ":"), ensure_ascii=False).encode("utf-8"))
    number = 20000

    def python_way():
        as_dict["tags"]["reviewed"] = "yes"
        hashlib.sha256(json.dumps(as_dict).encode("utf-8")).hexdigest()

    builder = best_time(lambda: d.add_tag("reviewed", "yes"), rounds, number)
    baseline = best_time(python_way, rounds, number)
    ratio = baseline / builder
    verdict = "meets" if ratio >= BUILDER_GOAL else "misses"
    print(f"Builder call on a {size / 1e3:.1f} KB decision:")
    print(f"  add_tag {builder * 1e6:7.2f} us   json.dumps + sha256 {baseline * 1e6:7.2f} us   "
          f"{ratio:5.1f}x  ({verdict} the {BUILDER_GOAL:.0f}x goal)")
    if "BM_AddTag2KB" in core:
        print(f"  (the same call inside the core, without Python: {1e6 / core['BM_AddTag2KB']:.2f} us)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench-binary", help="records_json_bench to run (default: newest under build*/bench)")
    parser.add_argument("--rounds", type=int, default=5, help="repetitions; the best of each is reported")
    args = parser.parse_args()
    core = throughput_section(find_bench_binary(args.bench_binary), args.rounds)
    q = import_module()
    if q:
        builder_section(q, args.rounds, core)


if __name__ == "__main__":
    main()
