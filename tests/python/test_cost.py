"""CostCalculator and its result classes CostEstimate and BudgetStatus."""

import pytest

from quillmere_ai import _core

ALL_MODELS = {
    "gpt-4", "gpt-4-turbo", "gpt-3.5-turbo", "gpt-4o", "gpt-4o-mini", "claude-3-opus", "claude-3-sonnet",
    "claude-3-haiku", "claude-3-5-sonnet", "gemini-pro", "gemini-ultra",
}


@pytest.fixture
def calculator():
    return _core.CostCalculator()


def test_calculator_class(calculator):
    assert repr(calculator) == "CostCalculator()"
    assert _core.CostCalculator.__doc__ == "Python wrapper for CostCalculator"
    assert _core.CostCalculator.__text_signature__ == "()"
    assert "CostCalculator" in _core.__all__
    assert not hasattr(_core, "CostEstimate") and not hasattr(_core, "BudgetStatus")
    with pytest.raises(TypeError):
        _core.CostCalculator(1)


def test_method_docs():
    docs = {
        "estimate_cost": ("(model_name, input_tokens, output_tokens)", "Estimate cost for a model"),
        "estimate_cost_from_text": ("(model_name, input_text, estimated_output_tokens)", "Estimate cost from text"),
        "project_monthly_cost": ("(model_name, daily_input_tokens, daily_output_tokens, days_per_month)",
                                 "Project monthly cost"),
        "compare_models": ("(model_a, model_b, input_tokens, output_tokens)", "Compare two models for cost efficiency"),
        "get_cheapest_model": ("(min_context_window)", "Get cheapest model with minimum context window"),
        "get_models_under_cost": ("(max_cost_per_1k)", "Get models under cost threshold per 1k tokens"),
        "get_models_by_provider": ("(provider)", "Get models by provider"),
        "check_budget": ("(current_spend, budget_limit)", "Check budget status"),
        "estimate_tokens": ("(text)", "Estimate tokens from text (rough approximation: 1 token per 4 characters)"),
        "get_available_models": ("()", "Get all available models"),
    }
    for name, (parameters, doc) in docs.items():
        method = getattr(_core.CostCalculator, name)
        assert method.__doc__ == doc, name
        assert method.__text_signature__ == "($self" + (", " + parameters[1:] if parameters != "()" else ")"), name


def test_estimate(calculator):
    estimate = calculator.estimate_cost("gpt-4", 1000, 500)
    assert repr(estimate) == "CostEstimate(model='gpt-4', total_cost=$0.0600)"
    assert type(estimate).__doc__ == "Python wrapper for CostEstimate"
    assert (estimate.model_name, estimate.currency, estimate.input_tokens, estimate.output_tokens) == (
        "gpt-4", "USD", 1000, 500)
    assert estimate.input_cost == pytest.approx(0.03)
    assert estimate.output_cost == pytest.approx(0.03)
    assert estimate.total_cost == pytest.approx(0.06)
    assert estimate.cost_per_token == pytest.approx(0.00004)
    as_dict = estimate.to_dict()
    assert list(as_dict) == ["model_name", "currency", "input_tokens", "output_tokens", "input_cost",
                             "output_cost", "total_cost", "cost_per_token"]
    assert as_dict == {name: getattr(estimate, name) for name in as_dict}
    assert type(estimate).cost_per_token.__doc__ == "Get average cost per token"
    assert calculator.estimate_cost(model_name="gpt-4", input_tokens=0, output_tokens=10).cost_per_token > 0


def test_estimate_repr_rounds_to_four_digits(calculator):
    assert repr(calculator.estimate_cost("gpt-4o-mini", 1, 0)) == "CostEstimate(model='gpt-4o-mini', total_cost=$0.0000)"
    assert repr(calculator.estimate_cost("claude-3-opus", 1000, 4000)) == \
        "CostEstimate(model='claude-3-opus', total_cost=$0.3150)"


@pytest.mark.parametrize("call, error, message", [
    (lambda c: c.estimate_cost("gpt-5", 1, 1), ValueError, "Unknown model: gpt-5"),
    (lambda c: c.estimate_cost("GPT-4", 1, 1), ValueError, "Unknown model: GPT-4"),
    (lambda c: c.estimate_cost("gpt-4", 0, 0), ValueError, "Invalid token count"),
    (lambda c: c.estimate_cost("gpt-4", 8000, 193), ValueError, "Invalid token count"),
    (lambda c: c.estimate_cost("gpt-4", 100, 4097), ValueError, "Invalid token count"),
    (lambda c: c.estimate_cost_from_text("gpt-4", "", 0), ValueError, "Invalid token count"),
    (lambda c: c.estimate_cost_from_text("nope", "hello", 1), ValueError, "Unknown model: nope"),
    (lambda c: c.compare_models("x", "y", 1, 1), ValueError, "Unknown model: x"),
    (lambda c: c.compare_models("gpt-4", "y", 1, 1), ValueError, "Unknown model: y"),
    (lambda c: c.project_monthly_cost("nope", 1, 1, 30), ValueError, "Unknown model: nope"),
    (lambda c: c.estimate_cost("gpt-4", -1, 1), OverflowError, None),
    (lambda c: c.estimate_cost("gpt-4", 1, 2**32), OverflowError, None),
    (lambda c: c.get_cheapest_model(-1), OverflowError, None),
    (lambda c: c.estimate_cost("gpt-4", 1.5, 1), TypeError, "argument 'input_tokens'"),
    (lambda c: c.estimate_cost(None, 1, 1), TypeError, "argument 'model_name'"),
    (lambda c: c.check_budget("a", 1.0), TypeError, "argument 'current_spend'"),
    (lambda c: c.estimate_cost("gpt-4", 1), TypeError, None),
])
def test_errors(calculator, call, error, message):
    with pytest.raises(error) as raised:
        call(calculator)
    if message is not None:
        assert str(raised.value).startswith(message)


def test_largest_counts_are_refused_not_wrapped(calculator):
    with pytest.raises(ValueError, match="Invalid token count"):
        calculator.estimate_cost("gpt-4", 2**32 - 1, 2**32 - 1)


def test_compare_models(calculator):
    comparison = calculator.compare_models("gpt-4", "gpt-3.5-turbo", 1000, 1000)
    assert type(comparison) is dict
    assert list(comparison) == ["cheaper_model", "savings", "percent_difference"]
    assert comparison["cheaper_model"] == "gpt-3.5-turbo"
    assert comparison["savings"] == pytest.approx(0.088)
    assert comparison["percent_difference"] == pytest.approx(97.777, abs=1e-3)
    assert calculator.compare_models("gpt-4", "gpt-4", 10, 10) == {
        "cheaper_model": "gpt-4", "savings": 0.0, "percent_difference": 0.0}


def test_project_monthly_cost(calculator):
    daily = calculator.estimate_cost("gpt-4o", 50000, 2000).total_cost
    monthly = calculator.project_monthly_cost("gpt-4o", 50000, 2000, 30)
    assert type(monthly) is float and monthly == 30 * daily
    assert calculator.project_monthly_cost("gpt-4o", 50000, 2000, 30.5) == 30.5 * daily


def test_estimate_from_text(calculator):
    assert calculator.estimate_cost_from_text("gpt-4", "a" * 100, 7).input_tokens == 26
    assert calculator.estimate_cost_from_text("gpt-4", "caf\u00e9!!", 0).input_tokens == 3  # 7 bytes, not ASCII


def test_listings(calculator):
    available = calculator.get_available_models()
    assert len(available) == 11 and set(available) == ALL_MODELS
    assert sorted(calculator.get_models_under_cost(0.001)) == [
        "claude-3-haiku", "gemini-pro", "gpt-3.5-turbo", "gpt-4o-mini"]
    assert sorted(calculator.get_models_by_provider("GOOGLE")) == ["gemini-pro", "gemini-ultra"]
    assert len(calculator.get_models_by_provider("OpenAI")) == 5
    assert calculator.get_models_by_provider("mistral") == []
    assert calculator.get_models_under_cost(-1) == []


@pytest.mark.parametrize("window, expected", [
    (0, "gpt-4o-mini"), (128000, "gpt-4o-mini"), (150000, "claude-3-haiku"), (200000, "claude-3-haiku"),
    (300000, None),
])
def test_cheapest_model(calculator, window, expected):
    assert calculator.get_cheapest_model(window) == expected


@pytest.mark.parametrize("text, tokens", [("", 1), ("abcdefg", 1), ("abcdefgh", 2), ("\u00e9" * 4, 2)])
def test_estimate_tokens(calculator, text, tokens):
    assert calculator.estimate_tokens(text) == tokens


@pytest.mark.parametrize("spend, limit, status, percent, message", [
    (85.0, 100.0, "warning", 85.0, "Budget is 85% used - warning"),
    (10, 100, "ok", 10.0, "Budget is 10% used - ok"),
    (95.0, 100.0, "critical", 95.0, "Budget is 95% used - critical"),
    (99.9, 100.0, "critical", 99.9, "Budget is 99% used - critical"),
    (150.0, 100.0, "exceeded", 100.0, "Budget is 100% used - exceeded"),
    (5.0, 0.0, "exceeded", 100.0, "Budget is 100% used - exceeded"),
])
def test_check_budget(calculator, spend, limit, status, percent, message):
    budget = calculator.check_budget(spend, limit)
    assert (budget.status, budget.current_spend, budget.budget_limit) == (status, spend, limit)
    assert budget.percent_used == pytest.approx(percent)
    assert budget.remaining_budget == limit - spend
    assert budget.alert_message == message
    assert budget.to_dict() == {
        "status": status, "current_spend": spend, "budget_limit": limit, "remaining_budget": limit - spend,
        "percent_used": budget.percent_used, "alert_message": message}
    assert list(budget.to_dict()) == [
        "status", "current_spend", "budget_limit", "remaining_budget", "percent_used", "alert_message"]


@pytest.mark.parametrize("spend, limit, argument", [
    (float("nan"), 100.0, "current_spend"),
    (50.0, float("nan"), "budget_limit"),
])
def test_check_budget_refuses_nan(calculator, spend, limit, argument):
    with pytest.raises(ValueError, match=f"^{argument} must be a number, not NaN$"):
        calculator.check_budget(spend, limit)


def test_budget_status_class(calculator):
    budget = calculator.check_budget(85.0, 100.0)
    assert repr(budget) == "BudgetStatus(status='warning', percent_used=85.0%)"
    assert repr(calculator.check_budget(1, 3)) == "BudgetStatus(status='ok', percent_used=33.3%)"
    assert type(budget).__doc__ == "Python wrapper for BudgetStatus"
    assert type(budget).alert_message.__doc__ == "Get budget alert status as string"
    with pytest.raises(AttributeError):
        budget.status = "ok"
    with pytest.raises(TypeError, match="No constructor defined for BudgetStatus"):
        type(budget)()
    with pytest.raises(TypeError, match="No constructor defined for CostEstimate"):
        type(calculator.estimate_cost("gpt-4", 1, 1))()
