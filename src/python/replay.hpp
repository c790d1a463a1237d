#pragma once
// Python classes of the replay engine and its policies; ReplayResult and
// ReplayStats are handed out by the engine's methods only.
#include "binding/class_declaration.hpp"
#include "replay/replay_engine.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(replay::ReplayEngine, "ReplayEngine", "(storage)");
QUILL_DECLARE_CLASS_WITH_REPR(replay::ReplayPolicy, "ReplayPolicy", "(name)");
QUILL_DECLARE_RESULT_CLASS(replay::ReplayResult, "ReplayResult");
QUILL_DECLARE_RESULT_CLASS(replay::ReplayStats, "ReplayStats");

}  // namespace quillmere::python
