"""Calls that the type stub must accept, and calls it must refuse, for mypy --strict
(scripts/check_package.sh). Each refused call carries an ignore comment for its
error: should the stub let the call pass, mypy reports the comment as unused.
Only checked, never run."""

from quillmere_ai import _core


def sequences_of_str_where_the_module_takes_them(engine: _core.ReplayEngine, ids: tuple[str, ...]) -> None:
    results: list[_core.ReplayResult] = engine.replay_batch(ids, None, None)
    stats: _core.ReplayStats = engine.get_replay_stats(ids)
    counts: list[int] = _core.count_tokens_batch(ids, None)
    metrics: _core.DriftMetrics = _core.DriftCalculator().calculate_drift(ids)
    print(results, stats, counts, metrics)


def classes_without_a_constructor() -> None:
    _core.ValidatedClient()  # type: ignore[call-arg]
    _core.ValidatedClient("c1")  # type: ignore[arg-type]
    _core.ReplayResult()  # type: ignore[call-arg]
    _core.ReplayStats()  # type: ignore[call-arg]
