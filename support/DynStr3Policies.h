#pragma once
// The program-wide sizing policy of the self-sizing dynamic-string operations (DynStr3).
// A policy gets the current capacity and the needed length and answers whether the
// capacity is to change, and to what. Standard settings: the expected-range policy with
// lowSize 20, highSize 80, shrinkSlack 0 and no flags (short texts get 20 places, up to 80
// get 80, longer ones exactly their length; an oversized string is brought back down on
// the next size check).

#include <cstdint>

namespace DynStr3Policies {

// (current capacity, needed length, out new capacity) -> TRUE when the capacity changes.
// Whenever needed > current, the new capacity must be at least needed.
using DynStrPolicyProc = bool (*)(uint32_t capacity, uint32_t needed, uint32_t& newCapacity);

enum PolicyKind : int32_t { StdPolicy = 0, ExpectedRangePolicy = 1, ExactFitPolicy = 2 };

// Flag bits; the other bits have no effect.
constexpr uint8_t NoShrink = 1;
constexpr uint8_t ReleaseEmpty = 4;

// Installs the standard settings (start-up).
void Init();

// Kind StdPolicy installs the standard settings (other arguments ignored). Kinds
// ExpectedRangePolicy and ExactFitPolicy store the flags and sizes and make their embedded
// policy active. Either way the active policy becomes the embedded one (replacing a custom
// policy, while the custom-policy flag stays as it was). Any other kind
// fails the assertion "SetEmbeddedDynStrPolicy: bad kind".
void SetEmbeddedDynStrPolicy(int32_t kind, uint8_t flags, uint32_t lowSize, uint32_t highSize,
                             uint32_t shrinkSlack);
void GetEmbeddedDynStrPolicy(int32_t& kind, uint8_t& flags, uint32_t& lowSize, uint32_t& highSize,
                             uint32_t& shrinkSlack);

// A procedure of the program's own becomes active until UnSetCustomDynStrPolicy.
void SetCustomDynStrPolicy(DynStrPolicyProc policy);
void UnSetCustomDynStrPolicy();
bool IsSetCustomPolicy();

// The built-in policies, following the stored settings.
bool EmbeddedExpectedRangePolicy(uint32_t capacity, uint32_t needed, uint32_t& newCapacity);
bool EmbeddedExactFitPolicy(uint32_t capacity, uint32_t needed, uint32_t& newCapacity);

// The policy DynStr3 asks.
DynStrPolicyProc ActivePolicy();

} // namespace DynStr3Policies
