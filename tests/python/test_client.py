"""QuillmereClient and ValidatedClient against the scripted loopback validation server."""

import sys
from pathlib import Path

import pytest

from quillmere_ai import _core
from run_isolated import run_isolated

SERVERS = Path(__file__).resolve().parents[1] / "servers"
sys.path.insert(0, str(SERVERS))
from process import ServerProcess  # noqa: E402

KEY = "qv-test-key-7781"


def valid(client):
    return {"status": 200, "json": {"valid": True, "client": client, "expires_at": "2030-01-01T00:00:00Z"}}


READ_WRITE = valid({"client_id": "c1", "permissions": ["read", "write"], "rate_limit_rps": 10})


@pytest.fixture(scope="module")
def server():
    if not _core.is_initialized():
        _core.init()
    with ServerProcess("validation_server.py") as running:
        yield running


def script(server, *replies):
    server.control("script", {"replies": list(replies)})


def requests(server):
    return server.control("requests")["requests"]


def test_construction_needs_the_runtime_and_then_sends_one_request(server):
    script(server, READ_WRITE)
    run_isolated(f"""
        import sys
        sys.path.insert(0, {str(SERVERS)!r})
        from quillmere_ai import _core
        for key in ({KEY!r}, ""):
            try:
                _core.QuillmereClient(key, {server.url!r})
            except RuntimeError as error:
                assert str(error) == "Global runtime not initialized. Call quillmere_ai.init() first", error
            else:
                raise AssertionError("constructed without a runtime")
    """)
    assert requests(server) == []
    client = _core.QuillmereClient(KEY, server.url)
    assert len(requests(server)) == 1
    assert (client.client_id, client.permissions) == ("c1", ["read", "write"])


@pytest.mark.parametrize(
    "replies, message, sent",
    [
        ([{"status": 500, "body": ""}], "Server unreachable: Server error (500 Internal Server Error)", 4),
        ([{"status": 401, "body": "nope"}], "Authentication failed: Invalid API key (401): nope", 1),
        ([{"status": 404, "body": ""}], "Authentication failed: Unexpected status 404 Not Found: ", 1),
        ([valid({"client_id": "c", "permissions": []}) | {"json": {"valid": False, "client": {
            "client_id": "c", "permissions": []}, "expires_at": "2030-01-01T00:00:00Z"}}],
         "Authentication failed: Server returned valid=false", 1),
        ([{"status": 200, "body": "<html>"}], "Server unreachable: Invalid response body: ", 1),
        ([{"status": 401, "body": f"key {KEY} is unknown"}],
         "Authentication failed: Invalid API key (401): key *** is unknown", 1),
    ],
)
def test_construction_errors_are_runtime_errors_with_the_display_text(server, replies, message, sent):
    script(server, *replies)
    with pytest.raises(RuntimeError) as caught:
        _core.QuillmereClient(KEY, server.url)
    assert str(caught.value).startswith(message), str(caught.value)
    assert KEY not in str(caught.value)
    assert len(requests(server)) == sent


def test_three_server_errors_then_success_after_growing_waits(server):
    script(server, *[{"status": 503, "body": ""}] * 3, READ_WRITE)
    client = _core.QuillmereClient(KEY, server.url + "//")
    seen = requests(server)
    assert len(seen) == 4 and client.client_id == "c1"
    gaps = [later["time"] - earlier["time"] for earlier, later in zip(seen, seen[1:])]
    assert all(gap >= wait * 0.95 for gap, wait in zip(gaps, [0.1, 0.2, 0.4])), gaps
    assert {request["path"] for request in seen} == {"/api/v1/auth/validate"}


def test_argument_errors(server):
    script(server, READ_WRITE)
    with pytest.raises(RuntimeError, match="^Invalid argument: API key must not be empty$"):
        _core.QuillmereClient("", "")
    with pytest.raises(RuntimeError, match="^Invalid argument: Server URL must not be empty$"):
        _core.QuillmereClient(KEY, " ")
    with pytest.raises(TypeError) as caught:
        _core.QuillmereClient(KEY, server.url, None)
    assert str(caught.value).startswith("argument 'cache_ttl_secs': ")
    assert isinstance(caught.value.__cause__, TypeError)
    for too_large_or_negative in (-1, 2**64):
        with pytest.raises(OverflowError):
            _core.QuillmereClient(KEY, server.url, too_large_or_negative)
    with pytest.raises(TypeError, match=r"^QuillmereClient.__new__\(\) missing 2 required positional arguments: "
                                        r"'api_key' and 'server_url'$"):
        _core.QuillmereClient()
    with pytest.raises(TypeError, match="^argument 'api_key': "):
        _core.QuillmereClient(5, server.url)
    with pytest.raises(TypeError, match=r"^QuillmereClient.has_permission\(\) missing 1 required"):
        _core.QuillmereClient(KEY, server.url).has_permission()
    with pytest.raises(TypeError, match="^No constructor defined for ValidatedClient$"):
        _core.ValidatedClient()
    assert len(requests(server)) == 1  # the one client made for has_permission


def test_validate_answers_from_the_cache_within_its_time_to_live(server):
    script(server, READ_WRITE)
    client = _core.QuillmereClient(KEY, server.url)
    first, second = client.validate(), client.validate()
    assert first is not second
    assert [(v.client_id, v.permissions, v.rate_limit_rps) for v in (first, second)] == [("c1", ["read", "write"], 10)] * 2
    assert len(requests(server)) == 1
    assert client.invalidate_cache() is None
    client.validate()
    client.validate()
    assert len(requests(server)) == 2

    script(server, READ_WRITE, valid({"client_id": "c1", "permissions": ["admin"]}))
    uncached = _core.QuillmereClient(KEY, server.url, cache_ttl_secs=0)
    later = uncached.validate()
    assert (later.permissions, later.rate_limit_rps) == (["admin"], None)
    uncached.validate()
    assert len(requests(server)) == 3
    # The object keeps what construction was granted.
    assert uncached.permissions == ["read", "write"]
    assert uncached.has_permission("read") and not uncached.has_permission("admin")

    script(server, READ_WRITE, {"status": 500, "body": ""})
    failing = _core.QuillmereClient(KEY, server.url, 0)
    with pytest.raises(RuntimeError, match=r"^Server unreachable: Server error \(500 Internal Server Error\)$"):
        failing.validate()
    assert len(requests(server)) == 5  # construction, then 4 attempts


def test_properties_give_new_lists_and_permissions_match_exactly(server):
    script(server, valid({"client_id": "c2", "permissions": ["read"]}))
    client = _core.QuillmereClient(KEY, server.url)
    listed = client.permissions
    listed.append("admin")
    assert client.permissions == ["read"] and client.permissions is not client.permissions
    assert client.has_permission("read")
    assert not any(client.has_permission(p) for p in ("Read", "read ", "", "admin"))
    with pytest.raises(AttributeError):
        client.client_id = "x"


@pytest.mark.parametrize(
    "granted, client_text, validated_text",
    [
        ({"client_id": "c1", "permissions": ["read", "write"], "rate_limit_rps": 10},
         'QuillmereClient(client_id=\'c1\', permissions=["read", "write"])',
         'ValidatedClient(client_id=\'c1\', permissions=["read", "write"], rate_limit_rps=Some(10))'),
        ({"client_id": "it's", "permissions": []},
         "QuillmereClient(client_id='it's', permissions=[])",
         "ValidatedClient(client_id='it's', permissions=[], rate_limit_rps=None)"),
        ({"client_id": "c", "permissions": ['say "hi"', "a\\b\t\n\u0000", "e\u0301", "\u00a0\u0e31\u0378\u061c"]},
         r"""QuillmereClient(client_id='c', permissions=["say \"hi\"", "a\\b\t\n\0", "e\u{301}", """
         r""""\u{a0}\u{e31}\u{378}\u{61c}"])""",
         r"""ValidatedClient(client_id='c', permissions=["say \"hi\"", "a\\b\t\n\0", "e\u{301}", """
         r""""\u{a0}\u{e31}\u{378}\u{61c}"], rate_limit_rps=None)"""),
    ],
)
def test_representations_escape_permissions_and_never_show_the_key(server, granted, client_text, validated_text):
    script(server, valid(granted))
    client = _core.QuillmereClient(KEY, server.url)
    assert repr(client) == client_text
    assert repr(client.validate()) == validated_text
    assert KEY not in repr(client)
    if not granted["permissions"]:
        assert not client.has_permission("read")


def test_class_docs_and_signatures():
    cls = _core.QuillmereClient
    assert cls.__text_signature__ == "(api_key, server_url, cache_ttl_secs=3600)"
    lines = cls.__doc__.split("\n")
    assert lines[:5] == ["Authenticated client for the Quillmere AI platform.", "",
                         "Validates an API key against the server and caches the result.", "", "Example:"]
    assert len(lines) == 10 and all(line.startswith("    ") for line in lines[5:])
    assert '"qv-ab-cde"' in lines[7] and not cls.__doc__.endswith("\n")
    assert _core.ValidatedClient.__doc__ == "Validated client information returned by the server."
    assert _core.ValidatedClient.__text_signature__ is None
    assert cls.client_id.__doc__ == "The authenticated client ID."
    assert cls.permissions.__doc__ == "Granted permissions."
    assert cls.has_permission.__text_signature__ == "($self, permission)"
    assert cls.has_permission.__doc__ == "Check whether this client has a specific permission."
    assert cls.validate.__doc__ == "Re-validate the API key against the server (uses cache if fresh)."
    assert cls.invalidate_cache.__doc__ == "Explicitly invalidate the validation cache."
    assert [name for name in vars(cls) if not name.startswith("__")] == [
        "has_permission", "validate", "invalidate_cache", "client_id", "permissions"]
    assert [name for name in vars(_core.ValidatedClient) if not name.startswith("__")] == [
        "client_id", "permissions", "rate_limit_rps"]
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
