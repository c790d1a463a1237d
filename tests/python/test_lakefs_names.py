"""LakeFSBackend from Python: a name reaches only its own repository and
branch, and the endpoint may be written as lakeFS's own tools write it."""

import pytest

from quillmere_ai import _core

KEY, SECRET = "AKIAQUILL", "quill-secret"


@pytest.fixture
def url(lakefs_server):
    lakefs_server.control("reset")
    return lakefs_server.url


@pytest.mark.parametrize("argument, position", [("endpoint", 0), ("repository", 1), ("branch", 2)])
def test_a_nul_in_a_url_part_is_a_value_error_naming_it(lakefs_server, url, argument, position):
    arguments = [url, "quill", "main", KEY, SECRET]
    arguments[position] = arguments[position][:2] + "\0" + arguments[position][2:]
    with pytest.raises(ValueError, match=f"^{argument} must not contain a NUL byte$"):
        _core.LakeFSBackend(*arguments)


def test_an_endpoint_without_host_is_a_value_error(url):
    with pytest.raises(ValueError, match="^endpoint names no host$"):
        _core.LakeFSBackend("http://", "quill", "main", KEY, SECRET)


def test_names_cannot_leave_their_path_segment(lakefs_server, url):
    climbing = _core.LakeFSBackend(url, "decoy", "../../quill/branches/main", KEY, SECRET)
    climbing.save(_core.Snapshot("decision"))
    with pytest.raises(RuntimeError, match="^Connection error: Staging location request failed with status 404"):
        climbing.flush()
    assert lakefs_server.control("state")["commits"] == []
    assert not _core.LakeFSBackend(url, "quill#x", "main", KEY, SECRET).health_check()
    with pytest.raises(RuntimeError, match="^Not found: Object not found: snapshots/x.json$"):
        _core.LakeFSBackend(url, "quill", "main?x=1", KEY, SECRET).load("x")
    seen = lakefs_server.control("requests")
    assert [request["path"] for request in seen] == [
        "/api/v1/repositories/decoy/branches/..%2F..%2Fquill%2Fbranches%2Fmain/staging/backing",
        "/api/v1/repositories/quill%23x",
        "/api/v1/repositories/quill/refs/main%3Fx=1/objects"]
    assert seen[-1]["query"] == [["path", "snapshots/x.json"]]


@pytest.mark.parametrize("suffix", ["/api/v1", "/api/v1/"])
def test_an_endpoint_with_the_api_root_works_like_the_server_root(lakefs_server, url, suffix):
    backend = _core.LakeFSBackend(url + suffix, "quill", "main", KEY, SECRET)
    backend.save(_core.Snapshot("decision"))
    assert backend.flush() == "Flushed 1 snapshots"
    assert backend.health_check()
    assert {request["path"].split("/repositories/")[0] for request in lakefs_server.control("requests")
            if "/repositories/" in request["path"]} == {"/api/v1"}
