// EditorState: the one record that every operation reads and writes, made of the parts that each
// subsystem owns. Integers are 16-bit.
#pragma once
#include "ansi/trace_state.h"
#include "console/draw_state.h"
#include "grid/grid_state.h"
#include "macros/macro_state.h"

namespace kob {

struct EditorState : DrawState, TraceState, GridState, MacroState {
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

}  // namespace kob
