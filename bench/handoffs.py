#!/usr/bin/env python3
"""Where a call waits on another thread or task: buffered saves and loads inside replay_batch.

  python bench/handoffs.py [--rounds N] [--saves N ...] [--batch N] [--only buffered|batch]

buffered  BufferedBackend.save_decision against a direct save_decision into the same kind of
          database (in memory, and a WAL file on tmpfs where there is one), for several numbers of
          saves, each side on a fresh database per round, alternating round by round. Besides the
          best time per save it shows the context switches and the CPU time per save (getrusage of
          the whole process), which the machine's other load does not blur as much as time does.
batch     replay_batch over N stored decisions against its bound, the loads it must do one after
          another: N load_decision calls from Python on the same database, their decisions kept
          in a list (the batch, too, holds every result until the end). In validation_only mode
          (no 1 ms pause per replay) with the default 4 permits, and in the default mode with
          permits for every id, where the pauses overlap.

The ratio is the module's cost over the reference's (the goal is an upper bound).
"""

import argparse
import random
import resource
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import main_road  # noqa: E402  (its decisions, and the module from the tree's python/ folder)

qa = main_road.qa


class Cost:
    """Wall time, context switches and CPU time of one body, per call."""

    def __init__(self, seconds, switches, cpu):
        self.seconds, self.switches, self.cpu = seconds, switches, cpu

    @staticmethod
    def of(body, calls):
        before = resource.getrusage(resource.RUSAGE_SELF)
        start = time.perf_counter()
        body()
        seconds = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_SELF)
        switches = (after.ru_nvcsw + after.ru_nivcsw) - (before.ru_nvcsw + before.ru_nivcsw)
        cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        return Cost(seconds / calls, switches / calls, cpu / calls)

    def best(self, other):
        return self if other is None or self.seconds < other.seconds else other


def alternate(rounds, calls, module, reference):
    best_module = best_reference = None
    for _ in range(rounds):
        best_module = Cost.of(module, calls).best(best_module)
        best_reference = Cost.of(reference, calls).best(best_reference)
    return best_module, best_reference


def report(name, module, reference, goal):
    ratio = module.seconds / reference.seconds
    verdict = "" if ratio <= goal else "  above goal"
    print(f"{name:<50} {module.seconds * 1e6:9.2f} {reference.seconds * 1e6:9.2f} {ratio:6.2f}x {goal:4.1f}x"
          f"   cs {module.switches:5.2f} / {reference.switches:5.2f}"
          f"   cpu {module.cpu * 1e6:7.2f} / {reference.cpu * 1e6:7.2f} us{verdict}", flush=True)


def buffered_rows(rounds, save_counts, folder):
    rng = random.Random("buffered-2024")
    decisions = [main_road.make_decision(rng, i, 45) for i in range(max(save_counts))]
    numbers = iter(range(10**9))

    def fresh(where):
        if where == "memory":
            return qa.SqliteBackend(None)
        return qa.SqliteBackend(str(folder / f"save-{next(numbers)}.db"))

    for where in ("memory", "tmpfs"):
        for count in save_counts:
            chosen = decisions[:count]

            def module():
                buffered = qa.BufferedBackend(fresh(where), 16)
                for d in chosen:
                    buffered.save_decision(d)

            def reference():
                direct = fresh(where)
                for d in chosen:
                    direct.save_decision(d)

            module_cost, reference_cost = alternate(rounds, count, module, reference)
            report(f"buffered save, {where}, {count} saves", module_cost, reference_cost, 1.3)
            for leftover in folder.iterdir():
                leftover.unlink()


def batch_rows(rounds, count, folder):
    rng = random.Random("batch-2024")
    path = folder / "batch.db"
    backend = qa.SqliteBackend(str(path))
    ids = [backend.save_decision(main_road.make_decision(rng, i, 165)) for i in range(count)]
    engine = qa.ReplayEngine(backend)

    def loads():
        # Kept to the end, as the batch keeps every result until its last replay is done.
        return [backend.load_decision(snapshot_id) for snapshot_id in ids]

    for mode, permits in (("validation_only", None), (None, count)):
        results = engine.replay_batch(ids, mode, permits)
        main_road.checked("replay_batch", [main_road.decision_view(r.original_snapshot) for r in results],
                          [main_road.decision_view(backend.load_decision(i)) for i in ids])

        def batch():
            engine.replay_batch(ids, mode, permits)

        module_cost, reference_cost = alternate(rounds, count, batch, loads)
        report(f"replay_batch {count}, {mode or 'default mode'}, {permits or 4} permits", module_cost,
               reference_cost, 1.2)
    for leftover in folder.iterdir():
        leftover.unlink()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--saves", type=int, nargs="+", default=[100, 1000, 10_000])
    parser.add_argument("--batch", type=int, default=10_000)
    parser.add_argument("--only", choices=("buffered", "batch"))
    args = parser.parse_args()
    qa.init()
    folder = main_road.tmpfs_folder("quillmere-handoffs-")
    print(f"{'per call, from Python (us)':<50} {'module':>9} {'reference':>9} {'ratio':>7} {'goal':>5}"
          f"   context switches and CPU: module / reference")
    try:
        if args.only in (None, "buffered"):
            buffered_rows(args.rounds, args.saves, folder)
        if args.only in (None, "batch"):
            batch_rows(args.rounds, args.batch, folder)
    finally:
        for leftover in folder.iterdir():
            leftover.unlink()
        folder.rmdir()


if __name__ == "__main__":
    main()
