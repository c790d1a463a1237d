"""Record, store, replay and audit the decisions that AI models make.

The classes and functions live in the native module ``quillmere_ai._core``;
this package re-exports them.
"""

from quillmere_ai import _core
from quillmere_ai._core import *  # noqa: F401,F403

# The module's public names, written out so that type checkers see them: a
# star import of the package must not replace the caller's __version__ and
# __author__, nor bring in _shutdown_runtime.
__all__ = [
    "Scorecard",
    "ExperimentMetadata",
    "AgentMetadata",
    "ToolCallMetadata",
    "HardwareMetadata",
    "DataRef",
    "Input",
    "Output",
    "ModelParameters",
    "ExecutionContext",
    "DecisionSnapshot",
    "Snapshot",
    "SqliteBackend",
    "LakeFSBackend",
    "BufferedBackend",
    "DriftCalculator",
    "CostCalculator",
    "Sanitizer",
    "ReplayEngine",
    "ReplayPolicy",
    "SnapshotQuery",
    "QuillmereClient",
    "ValidatedClient",
    "init",
    "init_with_config",
    "is_initialized",
    "count_tokens",
    "count_tokens_batch",
]

__version__ = _core.__version__
__author__ = _core.__author__
