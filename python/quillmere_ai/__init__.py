"""Record, store, replay and audit the decisions that AI models make.

The classes and functions live in the native module ``quillmere_ai._core``;
this package re-exports them.
"""

from quillmere_ai import _core
from quillmere_ai._core import *  # noqa: F401,F403

__all__ = list(_core.__all__)
__version__ = _core.__version__
__author__ = _core.__author__
