/*
 * Runs one process-wide test hook at each reached(); an atomic flag makes the usual no-hook case a
 * single load, and the hook is copied under the mutex so it runs unlocked.
 */
#include "platform/CheckedInstant.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> hookSet = false;
std::mutex hookMutex;
std::function<void()> testHook;

} // namespace

void CheckedInstant::reached()
{
    if (!hookSet.load(std::memory_order_acquire))
        return;
    std::function<void()> hook;
    {
        const std::lock_guard lock(hookMutex);
        hook = testHook;
    }
    if (hook)
        hook();
}

void CheckedInstant::setHookForTesting(std::function<void()> hook)
{
    const std::lock_guard lock(hookMutex);
    hookSet.store(bool(hook), std::memory_order_release);
    testHook = std::move(hook);
}
