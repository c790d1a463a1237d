"""LakeFSBackend from Python never shows its secret key, nor the Basic header
made of it, even when the server's error reply quotes what it was sent."""

import base64
import pytest

from quillmere_ai import _core

KEY, SECRET = "AKIAECHO", "LAKEFS-SECRET-zz9"
BASIC = base64.b64encode(f"{KEY}:{SECRET}".encode()).decode()


@pytest.fixture
def lakefs(lakefs_server):
    lakefs_server.control("reset")
    lakefs_server.control("users", {KEY: SECRET})
    return _core.LakeFSBackend(lakefs_server.url, "quill", "main", KEY, SECRET)


def test_echoed_credentials_are_masked(lakefs_server, lakefs):
    def flush():
        lakefs.save(_core.Snapshot("decision"))
        lakefs.flush()

    for path, call, message in [
        ("/refs/main/objects", lambda: lakefs.load("x"), "Download failed with status 500 Internal Server Error"),
        ("/commits", flush, "Commit failed with status 500 Internal Server Error"),
    ]:
        lakefs_server.control("fault", {"path": path, "nth": 1, "status": 500, "echo": True})
        with pytest.raises(RuntimeError) as caught:
            call()
        text = str(caught.value)
        assert text.startswith(f"Connection error: {message}: echo Basic *** "), text
        assert SECRET not in text and BASIC not in text
    # What the server was sent, and could quote: the header and the secret in it.
    assert any(request["headers"].get("authorization") == f"Basic {BASIC}" for request in lakefs_server.control("requests"))
