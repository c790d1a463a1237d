"""SQLite storage from Python: quillmere_ai against Python's own sqlite3.

  python bench/storage_python.py [--rows N]

Compares, in one run and on the same kind of database (a WAL file in a temp
folder):
  save_decision       vs sqlite3 executing the same INSERT OR REPLACE with
                      already-made JSON text (the module also writes the JSON)
  query of N rows     vs sqlite3 SELECT of data_json plus json.loads per row
  health_check        vs one SELECT 1 through sqlite3 (the cost of one bridged call)
"""

import argparse
import json
import os
import sqlite3
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))
import quillmere_ai as qa  # noqa: E402

INSERT = """
            INSERT OR REPLACE INTO snapshots (
                id, snapshot_type, data_json, created_at, created_by, checksum
            ) VALUES (?, ?, ?, ?, ?, ?)
            """


def make_decision(i):
    return (
        qa.DecisionSnapshot("score_applicant")
        .with_module("loans.scoring")
        .add_input(qa.Input("applicant", {"id": i, "income": 52000, "history": [1, 0, 1, 1]}, "dict"))
        .add_input(qa.Input("prompt", "Should this loan be approved? " * 4, "str"))
        .add_output(qa.Output("decision", "approve", "str").with_confidence(0.91))
        .with_model_parameters(qa.ModelParameters("gpt-4o").with_provider("openai").with_parameter("temperature", 0.2))
        .add_tag("team", "risk")
    )


def best_of(repeats, body):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        body()
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--saves", type=int, default=5000)
    args = parser.parse_args()
    qa.init()
    folder = Path(tempfile.mkdtemp(prefix="quillmere-bench-"))

    decisions = [make_decision(i) for i in range(args.saves)]
    # The same rows as ready-made parameters for sqlite3.
    reference = qa.SqliteBackend(str(folder / "reference-source.db"))
    texts = []
    for d in decisions[:200]:
        reference.save_decision(d)
    with sqlite3.connect(folder / "reference-source.db") as c:
        sample = c.execute("SELECT id, snapshot_type, data_json, created_at, created_by, checksum FROM snapshots").fetchall()
    texts = [sample[i % len(sample)] for i in range(args.saves)]
    texts = [(f"{row[0][:-6]}{i:06d}",) + tuple(row[1:]) for i, row in enumerate(texts)]

    # --- save_decision
    def run_module_saves():
        backend = qa.SqliteBackend(str(folder / f"module-{time.perf_counter_ns()}.db"))
        for d in decisions:
            backend.save_decision(d)

    def run_sqlite_saves():
        connection = sqlite3.connect(folder / f"sqlite-{time.perf_counter_ns()}.db", isolation_level=None)
        connection.execute("PRAGMA journal_mode=WAL")
        connection.execute("CREATE TABLE IF NOT EXISTS snapshots (id TEXT PRIMARY KEY, snapshot_type TEXT NOT NULL, "
                           "data_json TEXT NOT NULL, created_at DATETIME NOT NULL, created_by TEXT, checksum TEXT)")
        connection.execute("CREATE INDEX IF NOT EXISTS idx_snapshots_created_at ON snapshots(created_at)")
        for row in texts:
            connection.execute(INSERT, row)
        connection.close()

    module_save, _ = best_of(3, run_module_saves)
    sqlite_save, _ = best_of(3, run_sqlite_saves)

    # --- query of N rows
    query_db = folder / "query.db"
    backend = qa.SqliteBackend(str(query_db))
    for i in range(args.rows):
        backend.save_decision(decisions[i % len(decisions)].add_tag("n", str(i)))
    everything = qa.SnapshotQuery()
    module_query, _ = best_of(5, lambda: backend.query(everything))
    connection = sqlite3.connect(query_db)

    def run_sqlite_query():
        return [json.loads(row[0]) for row in
                connection.execute("SELECT data_json FROM snapshots WHERE 1=1 ORDER BY created_at DESC")]

    sqlite_query, _ = best_of(5, run_sqlite_query)

    # --- one bridged call
    calls = 20000
    module_health, _ = best_of(5, lambda: [backend.health_check() for _ in range(calls)])
    sqlite_select, _ = best_of(5, lambda: [connection.execute("SELECT 1").fetchone() for _ in range(calls)])
    # The module keeps its fixed statements prepared, as sqlite3 does with its statement cache; without it, for comparison.
    uncached = sqlite3.connect(query_db, cached_statements=0)
    uncached_select, _ = best_of(5, lambda: [uncached.execute("SELECT 1").fetchone() for _ in range(calls)])

    print(f"{'operation':<34}{'quillmere_ai':>16}{'python sqlite3':>16}{'ratio':>10}")
    print(f"{'save_decision (per second)':<34}{args.saves / module_save:>16.0f}{args.saves / sqlite_save:>16.0f}"
          f"{sqlite_save / module_save:>9.2f}x")
    print(f"{f'query {args.rows} rows (ms)':<34}{module_query * 1e3:>16.1f}{sqlite_query * 1e3:>16.1f}"
          f"{sqlite_query / module_query:>9.2f}x")
    print(f"{'health_check vs SELECT 1 (us)':<34}{module_health / calls * 1e6:>16.2f}"
          f"{sqlite_select / calls * 1e6:>16.2f}{module_health / sqlite_select:>9.2f}x cost")
    print(f"{'  (sqlite3 without statement cache)':<34}{'':>16}{uncached_select / calls * 1e6:>16.2f}"
          f"{module_health / uncached_select:>9.2f}x cost")
    for leftover in folder.iterdir():
        leftover.unlink()
    folder.rmdir()


if __name__ == "__main__":
    main()
