"""count_tokens and count_tokens_batch from Python."""

import pytest

from quillmere_ai import _core


@pytest.mark.parametrize("model", ["gpt-4", "gpt-3.5-turbo", None, "claude-3-opus", "o1"])
def test_cl100k_models_count_hello_world_as_two(model):
    assert _core.count_tokens("hello world", model) == 2
    assert _core.count_tokens("", model) == 0


@pytest.mark.parametrize(
    "model, end_of_text",
    [("gpt-4o", "<|endoftext|>"), ("gpt-4o-mini", "<|endoftext|>"), ("o1-preview", "<|endoftext|>"),
     ("gpt-4", "<|endoftext|>"), ("text-davinci-003", "<|endoftext|>"), ("gpt2", "<|endoftext|>")],
)
def test_special_tokens_count_as_one(model, end_of_text):
    assert _core.count_tokens(end_of_text, model) == 1


def test_encodings_differ_by_model():
    text = "  indentation\tand ünïcode — 你好世界 🙂 " * 3
    counts = {model: _core.count_tokens(text, model) for model in ("gpt-4o", "gpt-4", "text-davinci-003", "gpt2")}
    assert counts["gpt-4o"] != counts["gpt2"]
    assert _core.count_tokens(text, "o1-preview") == counts["gpt-4o"]  # o200k by prefix


def test_batch_matches_single_counts_in_order():
    assert _core.count_tokens_batch(["a", "b b"], None) == [1, 2]
    assert _core.count_tokens_batch([], None) == []
    texts = [f"text number {i} " * (i % 7) for i in range(3000)]
    assert _core.count_tokens_batch(texts, "gpt-4o") == [_core.count_tokens(t, "gpt-4o") for t in texts]
    assert _core.count_tokens_batch(tuple(texts[:5]), "gpt-4") == [_core.count_tokens(t, "gpt-4") for t in texts[:5]]


def test_argument_errors():
    assert _core.count_tokens.__text_signature__ == "(text, model)"
    assert _core.count_tokens.__doc__ is None
    assert _core.count_tokens_batch.__text_signature__ == "(texts, model)"
    with pytest.raises(TypeError, match="^argument 'texts': "):
        _core.count_tokens_batch("a str", None)
    with pytest.raises(TypeError, match="^argument 'texts': "):
        _core.count_tokens_batch(["a", 1], None)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'model'"):
        _core.count_tokens("abc")
    with pytest.raises(TypeError, match="^argument 'text': "):
        _core.count_tokens(b"abc", None)
