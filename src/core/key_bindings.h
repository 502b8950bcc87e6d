// The binding table: every key the dispatcher acts on, one row per key or run of keys, with its
// group and the text it gives its place on the help page, so that the dispatcher and the help
// page cannot drift. `dispatchKey` (core/main_loop) runs the rows.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace kob {

struct Editor;

// The dispatcher's two passes over a key: in the first at most one row acts; in the second every
// row acts whose key is the last key when its turn comes (an operation of the first pass may have
// replaced it).
enum class KeyGroup : uint8_t { First, Second };

// The two blocks of key lines on the help page: the editing keys above the rule, the Alt keys
// below it.
enum class HelpBlock : uint8_t { None, EditingKeys, AltKeys };

struct KeyHelp {
  HelpBlock block = HelpBlock::None;
  std::string_view label;       // UTF-8, what stands before the text: "ALT-B :", "Home  :"
  std::string_view text;        // UTF-8, after the label and a blank
  std::string_view colourText;  // the text in colour mode where it differs, else empty
};

struct KeyBinding {
  Key key;
  Key last;  // the last key of a run of scan codes from `key`; empty for a single key
  KeyGroup group;
  void (*op)(Editor&);
  KeyHelp help;

  constexpr bool matches(const Key& k) const {
    if (last.empty()) return k == key;
    return k.extended() && k.scan() >= key.scan() && k.scan() <= last.scan();
  }
};

// The rows in their order on the help page (within each block) and in the second pass.
std::span<const KeyBinding> keyBindings();

// The arrows and the Alt-arrows: the keys whose waiting repeat the main loop drops while box
// lines are drawn or moves traced.
bool isMovementKey(const Key& k);

// A block's lines of the help page, Big5: the rows' halves in order, two to a line with the left
// half padded to column 38; a left half that does not fit stands on a line alone.
std::vector<std::string> keyHelpLines(HelpBlock block, bool colourMode);

}  // namespace kob
