#pragma once
// Python classes of the replay engine and its policies; ReplayResult and
// ReplayStats are handed out by the engine's methods only.
#include "binding/class_declaration.hpp"
#include "replay/replay_engine.hpp"

namespace quillmere::python {

QUILL_CLASS(replay::ReplayEngine, "ReplayEngine", "(storage)");
QUILL_CLASS(replay::ReplayPolicy, "ReplayPolicy", "(name)");
QUILL_CLASS(replay::ReplayResult, "ReplayResult", nullptr);
QUILL_CLASS(replay::ReplayStats, "ReplayStats", nullptr);

}  // namespace quillmere::python
