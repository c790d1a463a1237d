"""A real proxy (Debian's tinyproxy, on loopback) between the module and its servers.

A proxy's refusal is no reply from the server: the client says the server is
unreachable and the lakeFS backend that the request failed (health_check
raises rather than answering False), each naming the proxy. The module's own
proxy rule decides; curl's reading of lower-case no_proxy does not widen it.
"""

import os
import shutil
import socket
import subprocess
import sys
import time
from pathlib import Path

import pytest

from quillmere_ai import _core

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "servers"))
from process import ServerProcess  # noqa: E402

KEY, SECRET = "AKIAQUILL", "quill-secret"
PROXY_VARIABLES = ("HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy",
                   "NO_PROXY", "no_proxy", "REQUEST_METHOD")

if shutil.which("tinyproxy") is None and not os.environ.get("CI"):
    pytest.skip("tinyproxy is not installed (scripts/setup.sh installs it)", allow_module_level=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module", autouse=True)
def runtime():
    if not _core.is_initialized():
        _core.init()


@pytest.fixture(autouse=True)
def no_proxy_environment(monkeypatch):
    for name in PROXY_VARIABLES:
        monkeypatch.delenv(name, raising=False)


@pytest.fixture
def tinyproxy(tmp_path):
    """Starts tinyproxy on a free loopback port with the given extra
    configuration lines; gives its URL. Ended with the test."""
    started = []

    def start(*lines):
        port = free_port()
        config = tmp_path / f"tinyproxy-{port}.conf"
        config.write_text("\n".join([f"Port {port}", "Listen 127.0.0.1", "Timeout 10", "MaxClients 20",
                                     "LogLevel Warning", *lines]) + "\n")
        log = open(tmp_path / f"tinyproxy-{port}.log", "w")
        # The proxy is not under test: no sanitizer runtime preloaded into it.
        environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        process = subprocess.Popen(["tinyproxy", "-d", "-c", str(config)], stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, env=environment)
        started.append((process, log))
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return f"http://127.0.0.1:{port}"
            except OSError:
                if process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError(f"tinyproxy did not start: {(tmp_path / f'tinyproxy-{port}.log').read_text()}")
                time.sleep(0.02)

    yield start
    for process, log in started:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        log.close()


@pytest.fixture(scope="module")
def lakefs_server():
    with ServerProcess("lakefs_server.py") as running:
        yield running


def failures(url):
    """The display texts of a validation, a health check and a load, all sent to url."""
    texts = []
    backend = _core.LakeFSBackend(url, "quill", "main", KEY, SECRET)
    for call in (lambda: _core.QuillmereClient("qv-key", url), backend.health_check, lambda: backend.load("x")):
        with pytest.raises(RuntimeError) as raised:
            call()
        texts.append(str(raised.value))
    return texts


@pytest.mark.parametrize(
    "config, refusal",
    [
        (["ConnectPort 443"], "refused the tunnel: 403 Forbidden"),
        (["BasicAuth quill proxy-pass"], "refused the tunnel: 407 Proxy Authentication Required"),
        ([], "refused the tunnel: 500 Internal Server Error"),  # the target is down
    ],
    ids=["tunnel denied", "proxy credentials missing", "target unreachable"],
)
def test_a_refused_tunnel_is_no_reply_from_the_server(tinyproxy, monkeypatch, config, refusal):
    proxy = tinyproxy(*config)
    monkeypatch.setenv("HTTPS_PROXY", proxy)
    said = f"connection failed: proxy {proxy} {refusal}"
    assert failures(f"https://127.0.0.1:{free_port()}") == [
        f"Server unreachable: {said}",
        f"Connection error: Health check failed: Connection error: Request failed: {said}",
        f"Connection error: Request failed: {said}",
    ]


def test_a_dead_proxy_is_named_without_its_credentials(monkeypatch):
    port = free_port()
    monkeypatch.setenv("HTTPS_PROXY", f"http://quill:proxy-pass@127.0.0.1:{port}/")
    for text in failures(f"https://127.0.0.1:{free_port()}"):
        assert f"connection failed: proxy http://127.0.0.1:{port} unreachable: " in text, text
        assert "proxy-pass" not in text


def test_a_proxy_asking_for_credentials_is_not_the_server(tinyproxy, monkeypatch, lakefs_server):
    proxy = tinyproxy("BasicAuth quill proxy-pass")
    monkeypatch.setenv("HTTP_PROXY", proxy)
    said = f"connection failed: proxy {proxy} asks for credentials: 407 Proxy Authentication Required"
    assert failures(lakefs_server.url)[1:] == [
        f"Connection error: Health check failed: Connection error: Request failed: {said}",
        f"Connection error: Request failed: {said}",
    ]


def test_requests_pass_the_proxy_unless_the_modules_own_rule_bypasses_it(tinyproxy, monkeypatch, lakefs_server):
    monkeypatch.setenv("HTTP_PROXY", tinyproxy())
    monkeypatch.setenv("NO_PROXY", "elsewhere.invalid")  # the upper-case name is the one read
    monkeypatch.setenv("no_proxy", "127.0.0.1")
    for bypassed in (False, True):
        if bypassed:
            monkeypatch.setenv("NO_PROXY", "127.0.0.1")
        lakefs_server.control("reset")
        assert _core.LakeFSBackend(lakefs_server.url, "quill", "main", KEY, SECRET).health_check() is True
        [seen] = lakefs_server.control("requests")
        assert ("tinyproxy" in seen["headers"].get("via", "")) is not bypassed, seen["headers"]
