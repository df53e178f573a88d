/*
 * Compares each press with the one before, carrying one flag between calls.
 */
#include "app/RefreshPresses.h"

bool RefreshPressCounter::press(double now)
{
    bool clear = false;
    if (hasPressed_ && now - lastPress_ < quickSeconds) {
        if (lastWasQuick_) {
            clear = true;
            // Starting over here means five quick presses clear on the third and the fifth.
            lastWasQuick_ = false;
        } else {
            lastWasQuick_ = true;
        }
    } else {
        lastWasQuick_ = false;
    }
    lastPress_ = now;
    hasPressed_ = true;
    return clear;
}
