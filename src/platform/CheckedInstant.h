#pragma once

#include <functional>

// The instant between the check of an entry the program has just made its own (moved where only
// it puts names) and the act on it (its unlink, its link at its new place). Tests widen it, to
// let another program act right there; the program itself sets no hook. Any thread.
class CheckedInstant final
{
public:
    CheckedInstant() = delete;

    static void reached();
    // Runs at every instant reached until it is cleared (an empty hook); set while no removal runs.
    static void setHookForTesting(std::function<void()> hook);
};
