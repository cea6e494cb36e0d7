#pragma once

#include <atomic>

// A scan's progress value, which only rises: of the values set from any number of threads, one
// is taken only when it is larger than the value taken before. A digest thread that counted its
// file before another thread did, but sets its value after, changes nothing.
class RisingProgress final
{
public:
    // true when the value was taken; any thread.
    bool raiseTo(double value);
    double value() const { return m_value.load(); }

private:
    std::atomic<double> m_value = 0;
};
