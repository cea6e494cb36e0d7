/*
 * Raises a shared value by compare-and-swap, retrying while another thread changes it first.
 */
#include "scanning/RisingProgress.h"

bool RisingProgress::raiseTo(double value)
{
    double current = m_value.load();
    do {
        if (!(value > current))
            return false;
    } while (!m_value.compare_exchange_weak(current, value));
    return true;
}
