#pragma once
// The engine's side of the messages: the 124-line state message built from a snapshot
// (velocities from the previous snapshot), the synthetic match used when no trace file is
// given, and the check of a move line's form.

#include "model/VantorSpecs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Botcheck {

constexpr int StateMessageLines = 124;

// Where the snapshots come from: each call fills the next one, FALSE at the end.
using SnapshotSource = std::function<bool(VantorSpecs::Snapshot&)>;

// A synthetic match without end: pucks circling on a grid, bumpers sliding, two sleds with
// full trails (so messages have their largest size). Snapshot t is at t * 40 ms.
SnapshotSource SyntheticMatch();

// Changes applied to one message, for testing players against odd input.
struct MessageTweaks {
    std::optional<std::string> turnLine;   // replaces the whole first line
    std::optional<std::string> colorToken; // replaces the colour token of puck 0
};

// Builds state messages into a buffer it keeps. The text of every trail point it wrote is
// kept by ring position, so a point that is still in the ring the next turn is copied, not
// formatted again; the bytes are those of a message built from nothing.
class MessageWriter {
  public:
    MessageWriter();
    ~MessageWriter();
    MessageWriter(const MessageWriter&) = delete;
    MessageWriter& operator=(const MessageWriter&) = delete;

    // The state message for `turn` from the current snapshot and the previous one (the
    // velocities are the change of position per second between them; zero without a
    // previous snapshot). Every line ends with a line feed. The text stays valid until the
    // next call (it is a view into the writer's buffer, so a turn copies nothing).
    std::string_view Write(int32_t turn, const VantorSpecs::Snapshot& current,
                           const VantorSpecs::Snapshot* previous, const MessageTweaks& tweaks = {});

  private:
    struct Texts;
    std::unique_ptr<Texts> texts_;
};

// One message built by a writer of its own.
std::string StateMessage(int32_t turn, const VantorSpecs::Snapshot& current,
                         const VantorSpecs::Snapshot* previous, const MessageTweaks& tweaks = {});

// The turn number a message's first line carries (its first token), if it is a number.
std::optional<int32_t> TurnOfLine(std::string_view line);

// The forms of move line the engine accepts.
enum class MoveForm {
    Strict, // numbers without padding, separated by single blanks
    Either, // each number also right-aligned in six characters ("%6.2f"); the default
    Loose,  // any number of blanks in front of each number
};

// TRUE when `line` (without its line feed) is a well-formed move: five reals, each with an
// optional minus sign, at least one digit, a point and exactly two digits, separated by
// single blanks, padded on the left as `form` allows. Otherwise `why` names the first
// character that breaks a rule: its position (from 1), the character and the rule.
bool CheckMoveLine(std::string_view line, MoveForm form, std::string& why);

} // namespace Botcheck
