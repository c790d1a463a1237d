"""The process-wide runtime: init, init_with_config, is_initialized and the thread names."""

import os

import pytest

from run_isolated import run_isolated

# Thread names are read from /proc, which only Linux has (and there names are
# cut to 15 bytes, hence "quillmere-pytho").
needs_proc = pytest.mark.skipif(not os.path.isdir("/proc/self/task"),
                                reason="lists the process's threads through /proc/self/task (Linux)")

THREAD_NAMES = """
import os, time
def runtime_threads(expected=0):
    # A thread that was just joined can stay listed for a moment: wait a
    # little for the expected count before answering.
    deadline = time.monotonic() + 2.0
    while True:
        names = []
        for task in os.listdir("/proc/self/task"):
            try:
                names.append(open(f"/proc/self/task/{task}/comm").read().strip())
            except FileNotFoundError:
                pass
        names = sorted(n for n in names if n.startswith("quillmere"))
        if len(names) == expected or time.monotonic() > deadline:
            return names
        time.sleep(0.01)
"""


def test_functions_are_registered_with_their_signatures():
    from quillmere_ai import _core

    assert _core.init.__text_signature__ == "()"
    assert _core.init_with_config.__text_signature__ == "(worker_threads=2)"
    assert _core.init_with_config.__doc__ == "Initialize with custom configuration"
    assert _core.init.__module__ == "quillmere_ai._core"
    names = list(_core.__all__)
    start = names.index("init")
    assert names[start:start + 4] == ["init", "init_with_config", "is_initialized", "_shutdown_runtime"]


@needs_proc
def test_init_starts_two_named_workers_and_a_second_init_fails():
    run_isolated(THREAD_NAMES + """
    import atexit
    from quillmere_ai import _core
    assert _core.is_initialized() is False
    assert runtime_threads() == []
    registered = []
    real_register = atexit.register
    atexit.register = lambda f: registered.append(f) or real_register(f)
    assert _core.init() is None
    assert _core.is_initialized() is True
    assert registered == [_core._shutdown_runtime]
    assert runtime_threads(2) == ["quillmere-pytho"] * 2
    try:
        _core.init()
        raise AssertionError("second init succeeded")
    except RuntimeError as error:
        assert str(error) == "Global runtime already initialized"
    assert runtime_threads(2) == ["quillmere-pytho"] * 2
    assert _core._shutdown_runtime() is None and _core.is_initialized()
    """)


@needs_proc
def test_init_with_config_argument_errors_and_worker_count():
    run_isolated(THREAD_NAMES + """
    from quillmere_ai import _core
    for bad, error in ((-1, OverflowError), (2**64, OverflowError), ("2", TypeError), (None, TypeError)):
        try:
            _core.init_with_config(worker_threads=bad)
            raise AssertionError(f"accepted {bad!r}")
        except error as caught:
            if error is TypeError:
                assert str(caught).startswith("argument 'worker_threads': "), caught
    try:
        _core.init_with_config(0)
        raise AssertionError("accepted 0")
    except Exception:
        raise AssertionError("zero workers must not raise an Exception subclass")
    except BaseException as caught:
        assert str(caught) == "Worker threads cannot be set to 0"
    assert not _core.is_initialized()
    _core.init_with_config(worker_threads=3)
    assert runtime_threads(3) == ["quillmere-pytho"] * 3
    try:
        _core.init()
        raise AssertionError("init after init_with_config succeeded")
    except RuntimeError as error:
        assert str(error) == "Global runtime already initialized"
    """)


@needs_proc
def test_init_with_config_defaults_to_two_workers_and_registers_nothing():
    run_isolated(THREAD_NAMES + """
    import atexit
    from quillmere_ai import _core
    atexit.register = lambda f: (_ for _ in ()).throw(AssertionError("registered"))
    _core.init_with_config()
    assert runtime_threads(2) == ["quillmere-pytho"] * 2
    """)


def test_init_under_another_module_name_fails_after_setting_the_runtime():
    run_isolated("""
    import importlib.machinery, importlib.util, os, sys
    import quillmere_ai
    path = os.path.join(os.path.dirname(quillmere_ai.__file__), "_core.abi3.so")
    del sys.modules["quillmere_ai._core"], sys.modules["quillmere_ai"]
    sys.modules["quillmere_ai"] = None  # the full name cannot be imported any more
    loader = importlib.machinery.ExtensionFileLoader("_core", path)
    spec = importlib.util.spec_from_file_location("_core", path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    try:
        module.init()
        raise AssertionError("init succeeded")
    except ImportError:
        pass
    assert module.is_initialized()
    """)


def test_init_registers_the_attribute_itself_as_the_single_argument():
    # Whatever _shutdown_runtime holds is handed over whole: a tuple is not
    # spread into several arguments of atexit.register.
    run_isolated("""
    import atexit
    from quillmere_ai import _core
    registered = []
    atexit.register = lambda *args: registered.append(args)
    _core._shutdown_runtime = (print,)
    assert _core.init() is None
    assert registered == [((print,),)], registered
    """)
