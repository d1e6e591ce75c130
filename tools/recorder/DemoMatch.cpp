/*
 * Simulates a match of two sleds, pucks and circling bumpers without any player. The constructor
 * lays out the field from a seed, and each Step moves the bumpers, then the sleds, then the pucks,
 * so that pucks react to the positions of the same step. All chance comes from one generator,
 * which makes the order of the draws part of the result: a draw added or moved changes everything
 * after it. MoveSled carries a sled across the edges and records its path with AddTrailPoint.
 */
#include "tools/recorder/DemoMatch.h"

#include <algorithm>
#include <cmath>

namespace DemoMatch {

using namespace VantorSpecs;

namespace {
constexpr float SledReach = 22.0f;   // A puck this close to a sled changes sides.
constexpr float BumperReach = 30.0f; // A puck this close to a bumper is pushed away.
constexpr float PuckFriction = 0.985f;
constexpr float MaxTurn = 0.09f; // Radians per step.
} // namespace

std::uint64_t Random::Next() {
    // splitmix64.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::Uniform(float lo, float hi) {
    // The top 24 bits fit a float exactly, so unit runs from 0 to 1 - 2^-24 and is never rounded
    // up to 1.
    const float unit = static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * unit;
}

// The trail is a ring with trailHeadPos at the newest point. Once TrailSize points are in, the
// count stays and each new point replaces the oldest.
void AddTrailPoint(Sled& sled, Point point) {
    if (sled.trailNumPoints == 0) {
        sled.trailHeadPos = 0;
    } else {
        sled.trailHeadPos = (sled.trailHeadPos + 1) % TrailSize;
    }
    sled.trail[static_cast<std::size_t>(sled.trailHeadPos)] = point;
    if (sled.trailNumPoints < static_cast<std::uint32_t>(TrailSize)) ++sled.trailNumPoints;
}

// Moves a sled with wrap-around. For a sled 2 units before the right edge and dx = 4, tx is 0.5:
// the edge point and its twin at x = 0 enter the trail, half the move remains, and the sled ends
// at x = 2. A move without a crossing adds one point, a crossing two more.
void MoveSled(Sled& sled, float dx, float dy) {
    float remaining = 1.0f; // Fraction of the move still to go.
    // At most one crossing per axis can happen in a move shorter than the field.
    for (int crossing = 0; crossing < 3; ++crossing) {
        const float x = sled.pos.x;
        const float y = sled.pos.y;
        // 2 stands for "no crossing on this axis": it is above any remaining fraction, so the loop
        // ends when both keep it.
        float tx = 2.0f;
        float ty = 2.0f;
        if (dx > 0.0f && x + dx * remaining > FieldSize) tx = (FieldSize - x) / dx;
        if (dx < 0.0f && x + dx * remaining < 0.0f) tx = x / -dx;
        if (dy > 0.0f && y + dy * remaining > FieldSize) ty = (FieldSize - y) / dy;
        if (dy < 0.0f && y + dy * remaining < 0.0f) ty = y / -dy;
        const float t = std::min(tx, ty);
        if (t > remaining) break;
        // Walk to the edge, leave the edge point, and come in on the opposite edge.
        Point edge{x + dx * t, y + dy * t};
        Point entry = edge;
        // In an exact corner x goes first; the next pass then finds the y edge at a distance of
        // about 0.
        if (tx <= ty) {
            edge.x = dx > 0.0f ? FieldSize : 0.0f;
            entry.x = FieldSize - edge.x;
        } else {
            edge.y = dy > 0.0f ? FieldSize : 0.0f;
            entry.y = FieldSize - edge.y;
        }
        // Rounding in x + dx * t can land a hair outside the field.
        edge.x = std::clamp(edge.x, 0.0f, FieldSize);
        edge.y = std::clamp(edge.y, 0.0f, FieldSize);
        entry.x = std::clamp(entry.x, 0.0f, FieldSize);
        entry.y = std::clamp(entry.y, 0.0f, FieldSize);
        AddTrailPoint(sled, edge);
        AddTrailPoint(sled, entry);
        sled.pos = entry;
        remaining -= t;
    }
    sled.pos.x = std::clamp(sled.pos.x + dx * remaining, 0.0f, FieldSize);
    sled.pos.y = std::clamp(sled.pos.y + dy * remaining, 0.0f, FieldSize);
    AddTrailPoint(sled, sled.pos);
}

Match::Match(std::uint64_t seed) : random_(seed) {
    for (std::size_t i = 0; i < state_.pucks.size(); ++i) {
        state_.pucks[i].pos = {random_.Uniform(30.0f, 770.0f), random_.Uniform(30.0f, 770.0f)};
        state_.pucks[i].color = Color::Neutral;
        // Braces evaluate from left to right, so x is drawn before y; function arguments would
        // leave that order open.
        puckVelocity_[i] = {random_.Uniform(-0.6f, 0.6f), random_.Uniform(-0.6f, 0.6f)};
    }
    for (std::size_t i = 0; i < state_.bumpers.size(); ++i) {
        // The index picks the column by parity and the row by half: bumper 2 circles around (250,
        // 550).
        bumperCentre_[i] = {i % 2 == 0 ? 250.0f : 550.0f, i < 2 ? 250.0f : 550.0f};
        bumperRadius_[i] = random_.Uniform(40.0f, 90.0f);
        bumperPhase_[i] = random_.Uniform(0.0f, 6.2831853f);
        // Odd bumpers turn the other way.
        bumperRate_[i] = random_.Uniform(0.01f, 0.025f) * (i % 2 == 0 ? 1.0f : -1.0f);
        state_.bumpers[i].color = Color::Neutral;
    }
    // Needs the centres, radii, phases and rates set above.
    PlaceBumpers();
    for (std::size_t i = 0; i < state_.sleds.size(); ++i) {
        Sled& sled = state_.sleds[i];
        sled.color = i == 0 ? Color::Red : Color::Blue;
        sled.pos = {i == 0 ? 200.0f : 600.0f, random_.Uniform(300.0f, 500.0f)};
        // Sled 0 starts on the left heading right, sled 1 on the right heading left, each up to
        // half a radian off.
        sled.dir = (i == 0 ? 0.0f : 3.1415927f) + random_.Uniform(-0.5f, 0.5f);
        sled.trailHeadPos = -1;
        sled.trailNumPoints = 0;
        AddTrailPoint(sled, sled.pos);
        speed_[i] = random_.Uniform(3.6f, 4.6f);
        turn_[i] = random_.Uniform(-0.03f, 0.03f);
    }
}

void Match::PlaceBumpers() {
    for (std::size_t i = 0; i < state_.bumpers.size(); ++i) {
        // Computed from the step number rather than added up, so rounding errors do not pile up
        // over a long match.
        const float angle = bumperPhase_[i] + bumperRate_[i] * static_cast<float>(step_);
        state_.bumpers[i].pos = {bumperCentre_[i].x + bumperRadius_[i] * std::cos(angle),
                                 bumperCentre_[i].y + bumperRadius_[i] * std::sin(angle)};
    }
}

void Match::Step() {
    ++step_;
    state_.time = static_cast<float>(step_) * StepMs;
    PlaceBumpers();

    for (std::size_t i = 0; i < state_.sleds.size(); ++i) {
        Sled& sled = state_.sleds[i];
        // The turn rate wanders, and now and then swings the other way, so the sleds
        // draw curves and loops rather than straight lines.
        turn_[i] = std::clamp(turn_[i] + random_.Uniform(-0.012f, 0.012f), -MaxTurn, MaxTurn);
        // About one step in a hundred. The limits are symmetric, so the flipped rate stays within
        // them.
        if (random_.Uniform(0.0f, 1.0f) < 0.01f) turn_[i] = -turn_[i];
        sled.dir += turn_[i];
        MoveSled(sled, speed_[i] * std::cos(sled.dir), speed_[i] * std::sin(sled.dir));
    }

    for (std::size_t i = 0; i < state_.pucks.size(); ++i) {
        Puck& puck = state_.pucks[i];
        Point& v = puckVelocity_[i];
        for (const Sled& sled : state_.sleds) {
            const float dx = puck.pos.x - sled.pos.x;
            const float dy = puck.pos.y - sled.pos.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < SledReach) {
                // With both sleds in reach, the later one in the array decides the colour, while
                // both pushes add up.
                puck.color = sled.color;
                // dx and dy times push make a vector of length 1.5 at any distance from 1 up: at
                // dx = 10, dy = 0 push is 0.15. The lower bound of 1 avoids a division by zero
                // when the puck sits on the sled.
                const float push = 1.5f / std::max(d, 1.0f);
                v.x += dx * push + 0.5f * std::cos(sled.dir);
                v.y += dy * push + 0.5f * std::sin(sled.dir);
            }
        }
        for (const Bumper& bumper : state_.bumpers) {
            const float dx = puck.pos.x - bumper.pos.x;
            const float dy = puck.pos.y - bumper.pos.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < BumperReach) {
                // The same form with length 0.8, but a bumper leaves the colour alone.
                const float push = 0.8f / std::max(d, 1.0f);
                v.x += dx * push;
                v.y += dy * push;
            }
        }
        // Friction comes after the pushes and so damps them too; the small random part keeps pucks
        // from coming to rest.
        v.x = v.x * PuckFriction + random_.Uniform(-0.04f, 0.04f);
        v.y = v.y * PuckFriction + random_.Uniform(-0.04f, 0.04f);
        puck.pos.x += v.x;
        puck.pos.y += v.y;
        // The walls reflect the pucks.
        if (puck.pos.x < 0.0f) puck.pos.x = -puck.pos.x, v.x = -v.x;
        // A puck 3 units past the wall comes back to 3 units inside it, with its speed turned
        // round.
        if (puck.pos.x > FieldSize) puck.pos.x = 2.0f * FieldSize - puck.pos.x, v.x = -v.x;
        if (puck.pos.y < 0.0f) puck.pos.y = -puck.pos.y, v.y = -v.y;
        if (puck.pos.y > FieldSize) puck.pos.y = 2.0f * FieldSize - puck.pos.y, v.y = -v.y;
        // Catches a puck so far out that its reflection would lie beyond the opposite wall.
        puck.pos.x = std::clamp(puck.pos.x, 0.0f, FieldSize);
        puck.pos.y = std::clamp(puck.pos.y, 0.0f, FieldSize);
    }
}

} // namespace DemoMatch
