"""QuillmereClient refuses a server URL that would reach another place, and
hides its key in every form the request carried it."""

import pytest

from quillmere_ai import _core

KEY = 'qv-"quoted\\key-7781'
KEY_AS_SENT = 'qv-\\"quoted\\\\key-7781'  # inside the JSON body


def test_a_nul_or_a_missing_host_is_a_value_error_before_any_request(validation_server):
    validation_server.control("script", {"replies": [{"status": 200, "body": ""}]})
    for url, message in [(validation_server.url + "/a\0b", "server_url must not contain a NUL byte"),
                         ("http://", "server_url names no host"),
                         ("https://user:pw@:443/", "server_url names no host")]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            _core.QuillmereClient(KEY, url)
    # An empty key is still reported first, as before.
    with pytest.raises(RuntimeError, match="^Invalid argument: API key must not be empty$"):
        _core.QuillmereClient(" ", "http://")
    assert validation_server.control("requests")["requests"] == []


def test_the_key_is_masked_as_given_and_as_escaped_in_the_body(validation_server):
    validation_server.control("script", {"replies": [{"status": 401, "body": f"got {KEY_AS_SENT} and {KEY}"}]})
    with pytest.raises(RuntimeError) as caught:
        _core.QuillmereClient(KEY, validation_server.url)
    assert str(caught.value) == "Authentication failed: Invalid API key (401): got *** and ***"
    assert validation_server.control("requests")["requests"][0]["body"] == '{"api_key":"' + KEY_AS_SENT + '"}'
