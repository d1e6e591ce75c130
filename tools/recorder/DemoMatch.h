#pragma once
// A small deterministic stand-in for a game engine's simulation, used to record demo
// traces: two sleds steer on curves and wrap at the field's edges (leaving a seam pair of
// trail points at every crossing), their trails grow to the full ring and then slide,
// pucks drift, bounce off the walls and bumpers and change sides when a sled passes,
// and the bumpers circle slowly.

#include "model/VantorSpecs.h"

#include <array>
#include <cstdint>

namespace DemoMatch {

// Time between two recorded snapshots, in milliseconds.
inline constexpr float StepMs = 40.0f;

// A small, portable pseudo-random generator, so that a seed gives the same match with
// every compiler and standard library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [lo, hi).
    float Uniform(float lo, float hi);

  private:
    std::uint64_t state_;
};

// Appends a point to a sled's trail ring: the head moves up by one (wrapping from 174 to
// 0) and the count grows until the ring is full, after which the oldest point is
// overwritten.
void AddTrailPoint(VantorSpecs::Sled& sled, VantorSpecs::Point point);

// Moves a sled by (dx, dy) on the wrapping field. Every crossing of an edge adds the
// crossing point on the edge it leaves and the matching point on the opposite edge to the
// trail, so the trail holds a seam segment there; the end position is added last.
void MoveSled(VantorSpecs::Sled& sled, float dx, float dy);

class Match {
  public:
    explicit Match(std::uint64_t seed);

    // The current moment of the match.
    const VantorSpecs::Snapshot& State() const { return state_; }

    // Advances the match by one step of StepMs.
    void Step();

  private:
    Random random_;
    VantorSpecs::Snapshot state_;
    std::array<VantorSpecs::Point, VantorSpecs::NumPucks> puckVelocity_{};
    std::array<float, VantorSpecs::NumSleds> speed_{};
    std::array<float, VantorSpecs::NumSleds> turn_{};
    std::array<VantorSpecs::Point, VantorSpecs::NumBumpers> bumperCentre_{};
    std::array<float, VantorSpecs::NumBumpers> bumperRadius_{};
    std::array<float, VantorSpecs::NumBumpers> bumperPhase_{};
    std::array<float, VantorSpecs::NumBumpers> bumperRate_{};
    int step_ = 0;

    void PlaceBumpers();
};

} // namespace DemoMatch
