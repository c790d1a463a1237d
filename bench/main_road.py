#!/usr/bin/env python3
"""The main road: what users do most, module against what they would write instead.

  python bench/main_road.py [--rounds N] [--bench-binary PATH] [--only ROW ...]

Every row times the module and its plain-Python counterpart in this one
process, alternating round by round, and keeps the best round of each; the
ratio is the counterpart's time over the module's (above 1: the module is
faster). The buffered row's counterpart is the module's own direct save into
the same kind of database, so its goal is a bound on the cost of the writer in
between. Before anything is timed, each row checks that both give the same
result. The last row is the C++ benchmark of the records' JSON reader
(records_json_bench, newest under build*/bench unless given) against
json.loads of the very same documents.

The module comes from the tree's python/ folder (where scripts/build.sh puts
it), or from the folder named by QUILL_PACKAGE_PATH, e.g. an installed wheel's
site-packages.
"""

import argparse
import json
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent
sys.path.insert(0, os.environ.get("QUILL_PACKAGE_PATH") or str(SOURCE_DIR / "python"))
import quillmere_ai as qa  # noqa: E402

INSERT = ("INSERT OR REPLACE INTO snapshots (id, snapshot_type, data_json, created_at, created_by, checksum) "
          "VALUES (?, ?, ?, ?, ?, ?)")
SCHEMA = ("CREATE TABLE IF NOT EXISTS snapshots (id TEXT PRIMARY KEY, snapshot_type TEXT NOT NULL, "
          "data_json TEXT NOT NULL, created_at DATETIME NOT NULL, created_by TEXT, checksum TEXT)")
WORDS = ("the customer reports that their invoice shows an unexpected charge after the last renewal "
         "and asks whether the discount still applies").split()


def prose(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words))


def make_decision(rng, i, prompt_words):
    return (
        qa.DecisionSnapshot("score_applicant")
        .with_module("loans.scoring")
        .add_input(qa.Input("applicant", {"id": i, "income": 52000 + i, "history": [1, 0, 1, 1],
                                          "verified": True, "score": 0.25 * (i % 7)}, "dict"))
        .add_input(qa.Input("prompt", prose(rng, prompt_words), "str"))
        .add_output(qa.Output("decision", "approve" if i % 3 else "refer", "str").with_confidence(0.91))
        .with_model_parameters(qa.ModelParameters("gpt-4o").with_provider("openai")
                               .with_parameter("temperature", 0.2).with_parameter("max_tokens", 512))
        .with_execution_time(12.5 + i % 10)
        .add_tag("team", "risk")
        .add_tag("n", str(i))
    )


def decision_view(d):
    """What a caller reads back from a decision: the same from the module's object and from json.loads."""
    if isinstance(d, dict):
        return (d["function_name"], d["module_name"], d["execution_time_ms"], d["tags"],
                [(i["name"], i["value"], i["data_type"]) for i in d["inputs"]],
                [(o["name"], o["value"], o["confidence"]) for o in d["outputs"]])
    return (d.function_name, d.module_name, d.execution_time_ms, d.tags,
            [(i.name, i.value, i.data_type) for i in d.inputs],
            [(o.name, o.value, o.confidence) for o in d.outputs])


def row_bytes(db_path):
    with sqlite3.connect(db_path) as c:
        return c.execute("SELECT avg(length(CAST(data_json AS BLOB))) FROM snapshots").fetchone()[0]


class Row:
    """One line of the table: two bodies run `repeat` times per round. Times are per call, a body making
    `calls` calls; `cleanup` runs once the row is measured."""

    def __init__(self, name, goal, module, reference, repeat, unit, calls=1, cleanup=None):
        self.name, self.goal, self.module, self.reference = name, goal, module, reference
        self.repeat, self.unit, self.calls, self.cleanup = repeat, unit, calls, cleanup

    def time_once(self, body):
        start = time.perf_counter()
        for _ in range(self.repeat):
            body()
        return (time.perf_counter() - start) / self.repeat / self.calls

    def measure(self, rounds):
        best_module = best_reference = float("inf")
        for _ in range(rounds):
            best_module = min(best_module, self.time_once(self.module))
            best_reference = min(best_reference, self.time_once(self.reference))
        if self.cleanup:
            self.cleanup()
        return best_module, best_reference


def remove_folder(folder):
    for leftover in folder.iterdir():
        leftover.unlink()
    folder.rmdir()


def checked(name, module_result, reference_result):
    if module_result != reference_result:
        sys.exit(f"{name}: the module and the reference disagree; nothing timed")


# ---- the rows -----------------------------------------------------------------------------------------------

def query_row(folder, rng):
    path = folder / "query.db"
    backend = qa.SqliteBackend(str(path))
    for i in range(10_000):
        backend.save_decision(make_decision(rng, i, 45))
    everything = qa.SnapshotQuery()
    connection = sqlite3.connect(path)

    def module():
        return backend.query(everything)

    def reference():
        return [json.loads(row[0]) for row in
                connection.execute("SELECT data_json FROM snapshots WHERE 1=1 ORDER BY created_at DESC")]

    checked("query", [decision_view(s.decisions[0]) for s in module()],
            [decision_view(s["decisions"][0]) for s in reference()])
    return Row(f"query(SnapshotQuery()) of 10,000 decisions of {row_bytes(path) / 1e3:.1f} KB, file database",
               4.0, module, reference, 1, "ms")


def load_row(folder, rng):
    path = folder / "load.db"
    backend = qa.SqliteBackend(str(path))
    ids = [backend.save_decision(make_decision(rng, i, 165)) for i in range(1000)]
    connection = sqlite3.connect(path)
    cursor = iter(())

    def next_id():
        nonlocal cursor
        for found in cursor:
            return found
        cursor = iter(ids)
        return next(cursor)

    def module():
        return backend.load_decision(next_id())

    def reference():
        row = connection.execute("SELECT data_json FROM snapshots WHERE id = ?", (next_id(),)).fetchone()
        return json.loads(row[0])["decisions"][0]

    checked("load_decision", [decision_view(backend.load_decision(i)) for i in ids[:50]],
            [decision_view(json.loads(connection.execute("SELECT data_json FROM snapshots WHERE id = ?",
                                                         (i,)).fetchone()[0])["decisions"][0]) for i in ids[:50]])
    return Row(f"load_decision(id), {row_bytes(path) / 1e3:.1f} KB row", 1.5, module, reference, 2000, "us")


def input_row(rng):
    value = {f"field_{k}": (prose(rng, 3) if k % 3 == 0 else k * 1.5 if k % 3 == 1 else [k, k + 1, None, True])
             for k in range(34)}
    value["nested"] = {"id": 7, "name": "applicant", "tags": ["a", "b", "c"]}
    size = len(json.dumps(value))

    def module():
        return qa.Input("applicant", value, "dict")

    def reference():
        return json.dumps(value)

    checked("Input", module().value, json.loads(reference()))
    return Row(f"Input(name, value, type) from a {size / 1e3:.1f} KB dict", 2.0, module, reference, 5000, "us")


# The built-in detectors in the sanitizer's order, with their markers.
DETECTORS = [
    (r"\b\d{3}-\d{2}-\d{4}\b|\b\d{3}\s\d{2}\s\d{4}\b|\d{9}", "[REDACTED_SSN]"),
    (r"\b\d{4}[-\s]?\d{4}[-\s]?\d{4}[-\s]?\d{4}\b", "[REDACTED_CREDIT_CARD]"),
    (r"\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Z|a-z]{2,}\b", "[REDACTED_EMAIL]"),
    (r"(?:\+?1[-.\s]?)?\(?[0-9]{3}\)?[-.\s]?[0-9]{3}[-.\s]?[0-9]{4}", "[REDACTED_PHONE]"),
    (r"\b(?:sk-|vek_|api_|key_|AIza|AKIA|ya29\.|xox[bpoa]-)[A-Za-z0-9_-]{15,}\b", "[REDACTED_API_KEY]"),
    (r"\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\b",
     "[REDACTED_IP]"),
]
COMPILED = [(re.compile(pattern), marker) for pattern, marker in DETECTORS]


def python_sanitize(value):
    """What a user would write: every string of the value through each pattern; gives (value, count)."""
    if isinstance(value, str):
        total = 0
        for pattern, marker in COMPILED:
            value, n = pattern.subn(marker, value)
            total += n
        return value, total
    if isinstance(value, list):
        done = [python_sanitize(item) for item in value]
        return [v for v, _ in done], sum(n for _, n in done)
    if isinstance(value, dict):
        out, total = {}, 0
        for key, item in value.items():
            out[key], n = python_sanitize(item)
            total += n
        return out, total
    return value, 0


def sanitize_row(rng):
    people = []
    for i in range(1700):
        people.append({
            "name": f"user {i}",
            "contact": {"email": f"user{i}@example.com", "phone": f"555-{100 + i % 900}-{1000 + i:04d}"},
            "notes": prose(rng, 60) + f" token sk-{'abcdefghijklmnopqrstuv'[i % 5:]}{i} seen from 10.1.{i % 250}.3",
            "visits": [i, i * 2, 0.5],
            "active": i % 2 == 0,
        })
    value = {"people": people, "source": "crm export"}
    size = len(json.dumps(value))
    sanitizer = qa.Sanitizer()

    def module():
        return sanitizer.sanitize_json(value)

    def reference():
        return python_sanitize(value)

    result = module()
    checked("sanitize_json", (result.sanitized, result.redaction_count), reference())
    return Row(f"Sanitizer().sanitize_json of a {size / 1e6:.1f} MB nested value", 8.0, module, reference, 1, "ms")


def health_row(folder):
    backend = qa.SqliteBackend(str(folder / "health.db"))
    connection = sqlite3.connect(folder / "health.db")

    def module():
        return backend.health_check()

    def reference():
        return connection.execute("SELECT 1").fetchone()

    checked("health_check", module(), reference() == (1,))
    return Row("health_check()", 1.0, module, reference, 20_000, "us")


def tmpfs_folder(prefix):
    shm = Path("/dev/shm")
    return Path(tempfile.mkdtemp(prefix=prefix, dir=shm if shm.is_dir() else None))


def save_row(rng):
    # A fresh database per round for each side, on tmpfs where there is one.
    folder = tmpfs_folder("quillmere-save-")
    decisions = [make_decision(rng, i, 45) for i in range(2000)]
    first = folder / "first.db"
    backend = qa.SqliteBackend(str(first))
    for d in decisions:
        backend.save_decision(d)
    select_all = "SELECT id, snapshot_type, data_json, created_at, created_by, checksum FROM snapshots ORDER BY id"
    with sqlite3.connect(first) as c:
        rows = c.execute(select_all).fetchall()
    rounds = iter(range(1_000_000))

    def module():
        target = qa.SqliteBackend(str(folder / f"module-{next(rounds)}.db"))
        for d in decisions:
            target.save_decision(d)
        return target

    def reference():
        path = folder / f"reference-{next(rounds)}.db"
        connection = sqlite3.connect(path, isolation_level=None)
        connection.execute("PRAGMA journal_mode=WAL")
        connection.execute(SCHEMA)
        connection.execute("CREATE INDEX IF NOT EXISTS idx_snapshots_created_at ON snapshots(created_at)")
        for row in rows:
            connection.execute(INSERT, row)
        connection.close()
        return path

    module()
    with sqlite3.connect(reference()) as c:
        checked("save_decision", rows, c.execute(select_all).fetchall())
    return Row("save_decision on tmpfs", 1.0, module, reference, 1, "us", calls=len(decisions),
               cleanup=lambda: remove_folder(folder))


def buffered_row(rng):
    # Against a direct save into the same kind of database: what the writer in between costs.
    folder = tmpfs_folder("quillmere-buffered-")
    decisions = [make_decision(rng, i, 45) for i in range(2000)]
    rounds = iter(range(1_000_000))

    def module():
        direct = qa.SqliteBackend(str(folder / f"buffered-{next(rounds)}.db"))
        target = qa.BufferedBackend(direct, 16)
        for d in decisions:
            target.save_decision(d)
        return direct

    def reference():
        target = qa.SqliteBackend(str(folder / f"direct-{next(rounds)}.db"))
        for d in decisions:
            target.save_decision(d)
        return target

    everything = qa.SnapshotQuery()
    checked("BufferedBackend.save_decision", [decision_view(s.decisions[0]) for s in module().query(everything)],
            [decision_view(s.decisions[0]) for s in reference().query(everything)])
    return Row("BufferedBackend.save_decision against a direct one, tmpfs", 1 / 1.3, module, reference, 1, "us",
               calls=len(decisions), cleanup=lambda: remove_folder(folder))


class ReaderRow:
    """The C++ benchmark of the records' reader, alternating with json.loads on its corpus."""

    def __init__(self, binary):
        self.binary = binary
        self.folder = Path(tempfile.mkdtemp(prefix="quillmere-corpus-"))
        self.corpus = self.folder / "decisions.jsonl"
        self.core_read()  # writes the corpus
        self.lines = self.corpus.read_text(encoding="utf-8").splitlines()
        self.total = sum(len(line.encode("utf-8")) for line in self.lines)
        self.name = (f"the records' JSON reader on {len(self.lines)} decisions of "
                     f"{self.total / len(self.lines) / 1e3:.1f} KB (C++ benchmark)")
        self.goal, self.unit = 4.0, "MB/s"

    def core_read(self):
        env = dict(os.environ, QUILL_RECORDS_CORPUS=str(self.corpus))
        out = subprocess.run([str(self.binary), "--benchmark_filter=BM_ReadDecisions$", "--benchmark_format=json"],
                             env=env, check=True, capture_output=True, text=True).stdout
        return json.loads(out)["benchmarks"][0]["bytes_per_second"]

    def measure(self, rounds):
        best_core = best_python = 0.0
        for _ in range(rounds):
            best_core = max(best_core, self.core_read())
            start = time.perf_counter()
            for line in self.lines:
                json.loads(line)
            best_python = max(best_python, self.total / (time.perf_counter() - start))
        remove_folder(self.folder)
        # As times per byte, so that the table's ratio reads the same way as the other rows'.
        return 1 / best_core, 1 / best_python


def find_bench_binary(given):
    if given:
        return Path(given)
    found = sorted(SOURCE_DIR.glob("build*/bench/records_json_bench"), key=lambda p: p.stat().st_mtime)
    return found[-1] if found else None


def shown(seconds, unit):
    if unit == "MB/s":
        return f"{1 / seconds / 1e6:.0f} MB/s"
    return f"{seconds * (1e3 if unit == 'ms' else 1e6):.2f} {unit}"


ROW_NAMES = ("query", "load", "input", "sanitize", "health", "save", "buffered", "reader")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5, help="rounds per row; the best of each side is kept")
    parser.add_argument("--bench-binary", help="records_json_bench to run (default: newest under build*/bench)")
    parser.add_argument("--only", nargs="+", choices=ROW_NAMES, help="the rows to run (default: all)")
    args = parser.parse_args()
    qa.init()
    folder = Path(tempfile.mkdtemp(prefix="quillmere-road-"))
    makers = {
        "query": lambda rng: query_row(folder, rng), "load": lambda rng: load_row(folder, rng), "input": input_row,
        "sanitize": sanitize_row, "health": lambda rng: health_row(folder), "save": save_row,
        "buffered": buffered_row,
    }
    # Each row has its own seeded generator, so a row's data is the same whichever rows run.
    rows = [makers[name](random.Random(f"{name}-2024")) for name in makers if not args.only or name in args.only]
    if not args.only or "reader" in args.only:
        binary = find_bench_binary(args.bench_binary)
        if binary:
            rows.append(ReaderRow(binary))
        else:
            print("(no records_json_bench under build*/bench: the reader row is left out)")

    print(f"{'operation (from Python)':<76} {'module':>10} {'reference':>10} {'ratio':>7} {'goal':>6}")
    for row in rows:
        module, reference = row.measure(args.rounds)
        ratio = reference / module
        verdict = "" if ratio >= row.goal else "  below goal"
        print(f"{row.name:<76} {shown(module, row.unit):>10} {shown(reference, row.unit):>10} "
              f"{ratio:6.2f}x {row.goal:5.2f}x{verdict}", flush=True)
    remove_folder(folder)


if __name__ == "__main__":
    main()
