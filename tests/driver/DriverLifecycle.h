// The driver's lifecycle as a host sees it through the IODriver dispatch
// table: the operations, the states a new driver is brought into, the events
// and the state-by-event table of what each returns and leaves behind.
// Shared by the driver tests and the freestanding probe host, which has no
// C++ library: constant tables only, read in place, nothing that copies them.
#pragma once

#include "IODriver.h"

namespace lifecycle {

enum class Op {
    Reset,
    Activate,
    Operation2,
    Operation3,
    Operation4,
    Operation5,
    Operation6,
    Operation7,
    Operation8,
    Operation9,
    Operation10,
};

// One call with its words; words an operation does not take are ignored.
struct Call {
    Op op;
    IODWord words[4] = {};
};

constexpr Call ActivateWith(IODWord a, IODWord b, IODWord c, IODWord d) {
    return {Op::Activate, {a, b, c, d}};
}
constexpr Call WithWord(Op op, IODWord word) {
    return {op, {word, 0, 0, 0}};
}

constexpr Call kActivateValid = ActivateWith(1, 2, 3, 4);
constexpr Call kActivateNullThird = ActivateWith(1, 2, 0, 4);
constexpr Call kOperation2Null = WithWord(Op::Operation2, 0);

inline int32_t Invoke(IODriver& driver, const Call& call) {
    const IODWord* w = call.words;
    switch (call.op) {
    case Op::Reset:
        return driver.Reset();
    case Op::Activate:
        return driver.Activate(w[0], w[1], w[2], w[3]);
    case Op::Operation2:
        return driver.Operation2(w[0]);
    case Op::Operation3:
        return driver.Operation3();
    case Op::Operation4:
        return driver.Operation4();
    case Op::Operation5:
        return driver.Operation5(w[0]);
    case Op::Operation6:
        return driver.Operation6(w[0]);
    case Op::Operation7:
        return driver.Operation7();
    case Op::Operation8:
        return driver.Operation8();
    case Op::Operation9:
        return driver.Operation9();
    case Op::Operation10:
        return driver.Operation10(w[0]);
    }
    return -1;
}

// One call per slot, in slot order, the word-taking ones with words of their
// own: what a host's own driver class answers to through the table.
constexpr Call kEverySlot[] = {{Op::Reset},
                               ActivateWith(1, 2, 3, 4),
                               WithWord(Op::Operation2, 7),
                               {Op::Operation3},
                               {Op::Operation4},
                               WithWord(Op::Operation5, 8),
                               WithWord(Op::Operation6, 9),
                               {Op::Operation7},
                               {Op::Operation8},
                               {Op::Operation9},
                               WithWord(Op::Operation10, 11)};

// Whether a driver is active, seen from outside: a lenient operation accepts
// exactly when it is. On an inactive driver it latches, so ask last.
inline bool IsActive(IODriver& driver) {
    return driver.Operation9() == 0;
}

// A few calls in order, iterable in place.
struct Calls {
    Call calls[6];
    int count;

    constexpr const Call* begin() const { return calls; }
    constexpr const Call* end() const { return calls + count; }
};

// The states a new driver is brought into, and the calls that bring it there
// (indexed by From).
enum class From { Idle, Active, FailedNull, FailedNotActive, ActiveFailed };
constexpr Calls kCallsToReach[] = {
    {{}, 0},                                // Idle
    {{kActivateValid}, 1},                  // Active
    {{kActivateNullThird}, 1},              // FailedNull
    {{{Op::Operation3}}, 1},                // FailedNotActive
    {{kActivateValid, kOperation2Null}, 2}, // ActiveFailed
};

static_assert(sizeof kCallsToReach / sizeof kCallsToReach[0] == static_cast<int>(From::ActiveFailed) + 1,
              "one row per state");

inline void Reach(IODriver& driver, From from) {
    for (const Call& call : kCallsToReach[static_cast<int>(from)])
        Invoke(driver, call);
}

// The events, and the calls of each: every operation of a rule is one call,
// each run on a driver of its own (indexed by Event).
enum class Event { ActivateValid, ActivateNull, Operation2Null, Operation2Valid, Strict, Lenient, Reset };
constexpr Calls kEventCalls[] = {
    {{kActivateValid}, 1},                   // ActivateValid
    {{kActivateNullThird}, 1},               // ActivateNull
    {{kOperation2Null}, 1},                  // Operation2Null
    {{WithWord(Op::Operation2, 0x1234)}, 1}, // Operation2Valid
    {{WithWord(Op::Operation3, 5), WithWord(Op::Operation5, 5), WithWord(Op::Operation6, 5),
      WithWord(Op::Operation7, 5), WithWord(Op::Operation8, 5), WithWord(Op::Operation10, 5)},
     6},                                                             // Strict
    {{WithWord(Op::Operation4, 5), WithWord(Op::Operation9, 5)}, 2}, // Lenient
    {{{Op::Reset}}, 1},                                              // Reset
};

static_assert(sizeof kEventCalls / sizeof kEventCalls[0] == static_cast<int>(Event::Reset) + 1,
              "one row per event");

inline const Calls& CallsOf(Event event) {
    return kEventCalls[static_cast<int>(event)];
}

constexpr int32_t kNull = IOD_ERR_NULL_ARGUMENT;
constexpr int32_t kNotActive = IOD_ERR_NOT_ACTIVE;

struct Transition {
    From from;
    Event event;
    int32_t returned;
    bool activeAfter;
    int32_t statusAfter; // the latched code, 0 for none
};

constexpr Transition kTransitions[] = {
    {From::Idle, Event::ActivateValid, 0, true, 0},
    {From::Idle, Event::ActivateNull, kNull, false, kNull},
    {From::Idle, Event::Operation2Null, kNull, false, kNull},
    {From::Idle, Event::Operation2Valid, 0, false, 0},
    {From::Idle, Event::Strict, kNotActive, false, kNotActive},
    {From::Idle, Event::Lenient, kNotActive, false, kNotActive},
    {From::Idle, Event::Reset, 0, false, 0},

    {From::Active, Event::ActivateValid, 0, true, 0},
    {From::Active, Event::ActivateNull, kNull, true, kNull},
    {From::Active, Event::Operation2Null, kNull, true, kNull},
    {From::Active, Event::Operation2Valid, 0, true, 0},
    {From::Active, Event::Strict, 0, true, 0},
    {From::Active, Event::Lenient, 0, true, 0},
    {From::Active, Event::Reset, 0, false, 0},

    {From::FailedNull, Event::ActivateValid, kNull, false, kNull},
    {From::FailedNull, Event::ActivateNull, kNull, false, kNull},
    {From::FailedNull, Event::Operation2Null, kNull, false, kNull},
    {From::FailedNull, Event::Operation2Valid, kNull, false, kNull},
    {From::FailedNull, Event::Strict, kNull, false, kNull},
    {From::FailedNull, Event::Lenient, kNull, false, kNull},
    {From::FailedNull, Event::Reset, 0, false, 0},

    {From::FailedNotActive, Event::ActivateValid, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::ActivateNull, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::Operation2Null, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::Operation2Valid, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::Strict, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::Lenient, kNotActive, false, kNotActive},
    {From::FailedNotActive, Event::Reset, 0, false, 0},

    {From::ActiveFailed, Event::ActivateValid, kNull, true, kNull},
    {From::ActiveFailed, Event::ActivateNull, kNull, true, kNull},
    {From::ActiveFailed, Event::Operation2Null, kNull, true, kNull},
    {From::ActiveFailed, Event::Operation2Valid, kNull, true, kNull},
    {From::ActiveFailed, Event::Strict, kNull, true, kNull},
    {From::ActiveFailed, Event::Lenient, 0, true, kNull},
    {From::ActiveFailed, Event::Reset, 0, false, 0},
};

} // namespace lifecycle
