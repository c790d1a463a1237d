"""Sanitizer and its result classes: redaction of text and JSON values, custom detectors, switching off."""

import pytest

from quillmere_ai import _core


@pytest.fixture
def sanitizer():
    return _core.Sanitizer()


@pytest.fixture
def bare():
    """A switched-on sanitizer without detectors, for custom ones alone."""
    made = _core.Sanitizer.disabled()
    made.set_enabled(True)
    return made


def test_sanitize_text(sanitizer):
    result = sanitizer.sanitize("SSN 123-45-6789")
    assert (result.sanitized, result.redaction_count, result.has_redactions) == ("SSN [REDACTED_SSN]", 1, True)
    (redaction,) = result.redactions
    assert (redaction.pii_type, redaction.start_position, redaction.end_position, redaction.original_length) == (
        "ssn", 4, 18, 11)
    assert repr(redaction) == "Redaction(type='ssn', position=4:18)"
    assert repr(result) == "SanitizationResult(redactions=1)"
    assert result.redactions is not result.redactions


@pytest.mark.parametrize("text, sanitized, kinds", [
    ("", "", []),
    ("Call 555-123-4567 now", "Call [REDACTED_PHONE] now", ["phone"]),
    ("4111111111111111", "[REDACTED_CREDIT_CARD]", ["credit_card"]),
    ("987654321012", "[REDACTED_PHONE]12", ["phone"]),
    ("to bob@example.com", "to [REDACTED_EMAIL]", ["email"]),
    ("at 10.0.0.255", "at [REDACTED_IP]", ["ip_address"]),
    ("use AKIAABCDEFGHIJKLMNOP", "use [REDACTED_API_KEY]", ["api_key"]),
    # Unicode's word boundary: ², ① are not word characters.
    ("4111111111111111²", "[REDACTED_CREDIT_CARD]²", ["credit_card"]),
    ("john@example.com²", "[REDACTED_EMAIL]²", ["email"]),
    ("IP 10.0.0.1²", "IP [REDACTED_IP]²", ["ip_address"]),
    ("key sk-abcdefghijklmnopqrst①", "key [REDACTED_API_KEY]①", ["api_key"]),
    ("123\u180e45\u180e6789", "123\u180e45\u180e6789", []),
])
def test_builtin_detectors(sanitizer, text, sanitized, kinds):
    result = sanitizer.sanitize(text)
    assert result.sanitized == sanitized
    assert [r.pii_type for r in result.redactions] == kinds


def test_positions_are_utf8_bytes(sanitizer):
    (redaction,) = sanitizer.sanitize("ü 123-45-6789").redactions
    assert redaction.start_position == 3


def test_result_dicts_name_kinds_differently(sanitizer):
    result = sanitizer.sanitize("card 4111111111111111")
    assert result.redactions[0].to_dict() == {
        "pii_type": "credit_card", "start_position": 5, "end_position": 27, "original_length": 16}
    as_dict = result.to_dict()
    assert list(as_dict) == ["sanitized", "redaction_count", "has_redactions", "redactions"]
    assert as_dict["redactions"] == [
        {"pii_type": "creditcard", "start_position": 5, "end_position": 27, "original_length": 16}]
    assert list(as_dict["redactions"][0]) == ["pii_type", "start_position", "end_position", "original_length"]


def test_custom_kinds_in_dicts_and_markers(bare):
    bare.add_pattern('Straße "x"', "abc")
    result = bare.sanitize("abc")
    assert result.sanitized == '[REDACTED_STRASSE "X"]'
    assert result.redactions[0].pii_type == 'Straße "x"'
    assert result.to_dict()["redactions"][0]["pii_type"] == 'custom("straße \\"x\\"")'


def test_analyze_pii(sanitizer):
    assert sanitizer.analyze_pii("nothing here") == {
        "has_pii": False, "total_matches": 0, "unique_types": 0, "detected_types": []}
    analysis = sanitizer.analyze_pii("4111111111111111")
    assert list(analysis) == ["has_pii", "total_matches", "unique_types", "detected_types"]
    assert (analysis["has_pii"], analysis["total_matches"], analysis["unique_types"]) == (True, 3, 3)
    assert sorted(analysis["detected_types"]) == ["credit_card", "phone", "ssn"]


def test_custom_patterns(sanitizer):
    assert sanitizer.add_pattern("ticket", r"T-\d{6}") is None
    assert sanitizer.sanitize("T-123456").sanitized == "[REDACTED_TICKET]"
    sanitizer.add_pattern("ticket", r"Q-\d\d")
    assert sanitizer.sanitize("T-123456 Q-12").sanitized == "T-123456 [REDACTED_TICKET]"
    assert sanitizer.remove_pattern("ticket") is True
    assert sanitizer.remove_pattern(pattern_name="ticket") is False
    assert sanitizer.remove_pattern("ssn") is False
    assert sanitizer.sanitize("123-45-6789").sanitized == "[REDACTED_SSN]"


def test_a_pattern_that_does_not_compile_changes_nothing(sanitizer):
    sanitizer.add_pattern("ticket", r"T-\d{6}")
    with pytest.raises(ValueError, match=r"^Invalid pattern: ") as raised:
        sanitizer.add_pattern("ticket", "(")
    assert len(raised.value.args) == 1
    assert sanitizer.sanitize("T-123456").sanitized == "[REDACTED_TICKET]"


@pytest.mark.parametrize("call", [
    lambda s, t: s.sanitize(t),
    lambda s, t: s.sanitize_json({"ok": "x", "text": [t]}),
    lambda s, t: s.contains_pii(t),
    lambda s, t: s.analyze_pii(t),
], ids=["sanitize", "sanitize_json", "contains_pii", "analyze_pii"])
def test_a_pattern_that_stops_at_its_limit_fails_closed(sanitizer, call):
    # The pattern gives up on the first word; the second is what it would find.
    sanitizer.add_pattern("emp", r"EMP(?:[- ]?[A-Z]+)+\b")
    with pytest.raises(ValueError, match="^Pattern 'emp' exceeded its match limit$"):
        call(sanitizer, "EMP" + "A" * 40 + "é; EMP-SMITH")
    assert sanitizer.sanitize("EMP-SMITH").sanitized == "[REDACTED_EMP]"


def test_partly_overlapping_hits_leave_nothing_in_the_clear(bare):
    bare.add_pattern("long", "cdefghij")
    bare.add_pattern("short", "abcd")
    bare.add_pattern("tail", "ijkl")
    result = bare.sanitize("xabcdefghijklx")
    assert result.sanitized == "x[REDACTED_LONG]x"
    assert result.redactions[0].to_dict() == {
        "pii_type": "long", "start_position": 1, "end_position": 16, "original_length": 12}


def test_switching_off_and_on(sanitizer):
    assert sanitizer.enabled is True
    assert sanitizer.set_enabled(False) is None
    assert sanitizer.enabled is False
    assert sanitizer.contains_pii("SSN 123-45-6789") is False
    result = sanitizer.sanitize("SSN 123-45-6789")
    assert (result.sanitized, result.redaction_count) == ("SSN 123-45-6789", 0)
    assert sanitizer.sanitize_json(["123-45-6789"]).sanitized == ["123-45-6789"]
    sanitizer.set_enabled(enabled=True)
    assert sanitizer.contains_pii("SSN 123-45-6789") is True


def test_enabled_asks_whether_an_address_is_redacted():
    made = _core.Sanitizer.disabled()
    assert made.enabled is False
    made.set_enabled(True)
    assert made.enabled is False  # no detectors
    made.add_pattern("at", "@")
    assert made.enabled is True


def test_enabled_takes_only_booleans(sanitizer):
    for wrong in (1, 0.0, "yes", None):
        with pytest.raises(TypeError, match="^argument 'enabled': ") as raised:
            sanitizer.set_enabled(wrong)
        assert isinstance(raised.value.__cause__, TypeError)
    assert sanitizer.enabled is True
    numpy = pytest.importorskip("numpy")
    with pytest.raises(TypeError, match="^argument 'enabled': "):
        sanitizer.set_enabled(numpy.int64(1))
    sanitizer.set_enabled(numpy.bool_(False))
    assert sanitizer.enabled is False


def test_changes_hold_the_exclusive_borrow(sanitizer):
    """A conversion that calls back into the sanitizer meets the borrow of set_enabled."""
    seen = []

    class Reentrant:
        def __index__(self):
            return 0

        def __bool__(self):
            try:
                sanitizer.contains_pii("x")
            except RuntimeError as error:
                seen.append(str(error))
            return False

    Reentrant.__module__, Reentrant.__name__ = "numpy", "bool_"  # looks like NumPy's boolean
    sanitizer.set_enabled(Reentrant())
    assert seen == ["Already mutably borrowed"]
    assert sanitizer.enabled is False


@pytest.mark.parametrize("call", [
    lambda s: s.sanitize(5),
    lambda s: s.contains_pii(b"x"),
    lambda s: s.analyze_pii(None),
    lambda s: s.add_pattern("n", 1),
    lambda s: s.remove_pattern(["n"]),
])
def test_texts_must_be_str(sanitizer, call):
    with pytest.raises(TypeError, match="^argument '"):
        call(sanitizer)


def test_sanitize_json(sanitizer):
    result = sanitizer.sanitize_json({"z": "SSN 123-45-6789", "a": "and 987-65-4321"})
    assert result.sanitized == {"a": "and [REDACTED_SSN]", "z": "SSN [REDACTED_SSN]"}
    assert list(result.sanitized) == ["a", "z"]
    assert result.redaction_count == 2
    assert repr(result) == "SanitizationJsonResult(redactions=2)"
    assert result.to_dict() == {"sanitized": result.sanitized, "redaction_count": 2}
    assert list(result.to_dict()) == ["sanitized", "redaction_count"]
    nested = sanitizer.sanitize_json({"a": ["123-45-6789", 1.5, None, True], "123-45-6789": {}})
    assert nested.sanitized == {"a": ["[REDACTED_SSN]", 1.5, None, True], "123-45-6789": {}}
    plain = sanitizer.sanitize_json(42)
    assert (plain.sanitized, plain.redaction_count) == (42, 0)
    assert sanitizer.sanitize_json(("123-45-6789",)).sanitized is None  # tuples are not JSON


def test_result_classes_come_only_from_results():
    result = _core.Sanitizer().sanitize("123-45-6789")
    for value in (result, result.redactions[0], _core.Sanitizer().sanitize_json(1)):
        name = type(value).__name__
        assert not hasattr(_core, name)
        with pytest.raises(TypeError, match=f"^No constructor defined for {name}$"):
            type(value)()


def test_docs():
    assert _core.Sanitizer.__doc__ == "Python wrapper for Sanitizer"
    assert _core.Sanitizer.__text_signature__ == "()"
    assert repr(_core.Sanitizer()) == "Sanitizer()"
    assert _core.Sanitizer.disabled.__doc__ == "Create disabled sanitizer"
    assert _core.Sanitizer.add_pattern.__text_signature__ == "($self, name, pattern)"
    assert _core.Sanitizer.remove_pattern.__doc__ == "Remove pattern"
    assert _core.Sanitizer.enabled.__doc__ == "Check if sanitizer is enabled"
    result_type = type(_core.Sanitizer().sanitize(""))
    assert result_type.__doc__ == "Python wrapper for SanitizationResult"
    assert result_type.has_redactions.__doc__ == "Check if any redactions were made"
