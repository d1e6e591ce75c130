#pragma once
// Where the engine and the player of a turn benchmark run (VANTOR_BENCH_PIN), so that
// figures repeat from run to run and the two sides of a ratio meet the same conditions.
// - "split" (the default with two processors or more): the player on processor 1, the
//   engine on processor 0, as in a match, where the engine and each player are processes
//   of their own. Figures repeat within a few per cent.
// - "same": everything on processor 0. Each of a player's writes then wakes the engine on
//   the player's own processor, and whether the engine takes the processor at once depends
//   on how much time the player has used before (the scheduler's fairness): a player that
//   computes more is cut off more often, so the ratios measure the scheduler as much as
//   the player. Kept for machines with one processor and for comparison.
// - "none": left to the scheduler, which moves the player between processors from turn to
//   turn; run-to-run figures then swing by a factor of two on a small virtual machine.

#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace BenchSupport {

enum class Placement { None, Same, Split };

inline Placement ChosenPlacement() {
    const char* pin = std::getenv("VANTOR_BENCH_PIN");
    const bool two = sysconf(_SC_NPROCESSORS_ONLN) >= 2;
    const std::string choice = pin != nullptr ? pin : two ? "split" : "same";
    if (choice == "split" && two) return Placement::Split;
    if (choice == "split" || choice == "same") return Placement::Same;
    return Placement::None;
}

inline const char* PlacementText(Placement placement) {
    switch (placement) {
    case Placement::Same: return "engine and players on processor 0";
    case Placement::Split: return "players on processor 1, engine on processor 0";
    case Placement::None: break;
    }
    return "left to the scheduler";
}

inline void RunOn(int processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    (void)sched_setaffinity(0, sizeof set, &set);
}

// Called before a player starts (it inherits the affinity) and after.
inline void PlaceBeforeStart(Placement placement) {
    if (placement != Placement::None) RunOn(placement == Placement::Split ? 1 : 0);
}
inline void PlaceAfterStart(Placement placement) {
    if (placement != Placement::None) RunOn(0);
}

} // namespace BenchSupport
