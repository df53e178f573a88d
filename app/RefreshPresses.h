#pragma once
// The refresh command's quick presses: a press less than a quarter of a
// second after the previous one is quick, and a quick press right after a
// quick press also empties the thumbnail cache. So three presses in quick
// succession clear the cache once, on the third; two do not. Kept apart from
// the clock so it runs headless.
class RefreshPressCounter {
public:
    static constexpr double quickSeconds = 0.25;

    // Time in seconds from any fixed origin. YES when this press clears the
    // thumbnail cache.
    bool press(double now);

private:
    double lastPress_ = 0.0;
    bool hasPressed_ = false;
    bool lastWasQuick_ = false;
};
