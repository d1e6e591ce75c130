/*
 * The module keeps one program-wide Settings record and answers how large a string's buffer should
 * be. ActivePolicy hands out the procedure in force, which is either an embedded policy reading
 * the sizes and flags from that record or a procedure set by the program. Changing the settings
 * touches no existing string; the new rules apply when a string next has its size checked.
 */
#include "support/DynStr3Policies.h"

#include "support/Assertions.h"

namespace DynStr3Policies {

namespace {

struct Settings {
    // `active` is what callers get, while `embedded` remembers the built-in choice, so that
    // removing a custom policy can return to it.
    DynStrPolicyProc active = EmbeddedExpectedRangePolicy;
    DynStrPolicyProc embedded = EmbeddedExpectedRangePolicy;
    int32_t kind = ExpectedRangePolicy;
    uint8_t flags = 0;
    uint32_t lowSize = 20;
    uint32_t highSize = 80;
    uint32_t shrinkSlack = 0;
    bool custom = false;
};

Settings state;

// The standard settings; the custom-policy flag stays as it was.
void InstallStandard() {
    const bool custom = state.custom;
    state = Settings{};
    state.custom = custom;
}

} // namespace

void Init() {
    state = Settings{};
}

void SetEmbeddedDynStrPolicy(int32_t kind, uint8_t flags, uint32_t lowSize, uint32_t highSize,
                             uint32_t shrinkSlack) {
    // The kind is checked before anything is stored, since the code below treats whatever is not
    // ExpectedRangePolicy as exact fit.
    Assertions::Assert(kind >= StdPolicy && kind <= ExactFitPolicy,
                       "SetEmbeddedDynStrPolicy: bad kind");
    if (kind == StdPolicy) {
        InstallStandard();
    } else {
        state.kind = kind;
        state.flags = flags;
        state.lowSize = lowSize;
        state.highSize = highSize;
        state.shrinkSlack = shrinkSlack;
        state.embedded =
            kind == ExpectedRangePolicy ? EmbeddedExpectedRangePolicy : EmbeddedExactFitPolicy;
    }
    state.active = state.embedded;
}

void GetEmbeddedDynStrPolicy(int32_t& kind, uint8_t& flags, uint32_t& lowSize, uint32_t& highSize,
                             uint32_t& shrinkSlack) {
    // After StdPolicy was installed this gives ExpectedRangePolicy, the kind the standard settings
    // hold. While a custom policy is active, the values are still those of the embedded one.
    kind = state.kind;
    flags = state.flags;
    lowSize = state.lowSize;
    highSize = state.highSize;
    shrinkSlack = state.shrinkSlack;
}

void SetCustomDynStrPolicy(DynStrPolicyProc policy) {
    Assertions::Assert(policy != nullptr, "SetCustomDynStrPolicy: no procedure");
    state.active = policy;
    state.custom = true;
}

void UnSetCustomDynStrPolicy() {
    state.active = state.embedded;
    state.custom = false;
}

bool IsSetCustomPolicy() {
    return state.custom;
}

bool EmbeddedExpectedRangePolicy(uint32_t capacity, uint32_t needed, uint32_t& newCapacity) {
    newCapacity = capacity;
    if (capacity < needed) {
        if (needed <= state.lowSize)
            newCapacity = state.lowSize;
        else if (needed <= state.highSize)
            newCapacity = state.highSize;
        else
            newCapacity = needed;
    } else if (capacity > needed) {
        // Sizes 20 and 80 without slack: capacity 200 goes to 80 for 30 characters and to 20 for
        // 10. Capacity 80 with 30 needed also yields 80, so nothing changes. The result is the
        // size of the band, not of the text, so a capacity of 10 with 5 needed rises to 20.
        if (!(state.flags & NoShrink) && capacity - needed >= state.shrinkSlack) {
            if (needed > state.highSize)
                newCapacity = needed;
            else if (needed > state.lowSize)
                newCapacity = state.highSize;
            else
                newCapacity = state.lowSize;
        }
        // This comes last so that it overrides the band size, NoShrink and the slack: an emptied
        // string gives up its buffer regardless of them.
        if (needed == 0 && (state.flags & ReleaseEmpty)) newCapacity = 0;
    }
    return newCapacity != capacity;
}

bool EmbeddedExactFitPolicy(uint32_t capacity, uint32_t needed, uint32_t& newCapacity) {
    newCapacity = capacity;
    if (capacity < needed) {
        newCapacity = needed;
    } else if (capacity > needed) {
        // With a slack of 10, capacity 30 stays for 25 characters (5 spare) and drops to 20 for 20
        // (10 spare).
        if (!(state.flags & NoShrink) && capacity - needed >= state.shrinkSlack)
            newCapacity = needed;
        if (needed == 0 && (state.flags & ReleaseEmpty)) newCapacity = 0;
    }
    return newCapacity != capacity;
}

DynStrPolicyProc ActivePolicy() {
    return state.active;
}

} // namespace DynStr3Policies
