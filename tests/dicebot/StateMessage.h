#pragma once
// Builds state messages of 124 lines the way an engine writes them, with knobs for the
// cases the tests need.

#include <string>

namespace dicebot_test {

struct StateMessage {
    int turn = 0;
    std::string turnToken; // Replaces the turn line when not empty.
    std::string pucksCount = "112";
    std::string bumpersCount = "4";
    std::string sledsCount = "2";
    int trailPoints = 3;          // Points on each sled's trail line.
    std::string trailCount;       // The count token of the trail lines; empty: trailPoints.
    std::string colorOfPuck5;     // Replaces puck 5's colour token when not empty.
    std::string extraOnPuckLines; // Appended to every puck line.

    std::string Text() const {
        std::string text =
            (turnToken.empty() ? std::to_string(turn) : turnToken) + "\n" + pucksCount + "\n";
        for (int i = 0; i < 112; ++i) {
            const std::string color =
                i == 5 && !colorOfPuck5.empty() ? colorOfPuck5 : std::to_string(i % 3);
            text += std::to_string(i) + ".5 " + std::to_string(2 * i) + " -0.25\t1e1 " + color +
                    extraOnPuckLines + "\n";
        }
        text += bumpersCount + "\n";
        for (int i = 0; i < 4; ++i) {
            text += std::to_string(100 * i) + " 7 0.5 -0.5\n";
        }
        text += sledsCount + "\n";
        for (int s = 0; s < 2; ++s) {
            text += std::to_string(300 + s) + " 400 " + (s == 0 ? "1.5" : "-3") + "\n";
            text += trailCount.empty() ? std::to_string(trailPoints) : trailCount;
            for (int p = 0; p < trailPoints; ++p) {
                text += " " + std::to_string(p) + ".125 " + std::to_string(799 - p) + ".875";
            }
            text += "\n";
        }
        return text;
    }
};

} // namespace dicebot_test
