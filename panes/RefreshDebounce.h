#pragma once
// When a folder change reloads a view: 0.5 s after the last change of a
// burst, but never later than 1 s after the burst's first change. A file that
// is written without pause would otherwise restart the wait forever, and a
// new file beside it would stay unlisted for as long as the writing lasts.
#include <QtGlobal>
#include <algorithm>

class RefreshDebounce {
public:
    static constexpr qint64 kQuietMs = 500;
    static constexpr qint64 kLongestMs = 1000;

    // A change at nowMs (any steady clock); waiting: the reload of an earlier
    // change of this burst is still due. The answer is how long the reload
    // timer is to wait from now.
    qint64 changed(qint64 nowMs, bool waiting)
    {
        if (!waiting)
            burstStart_ = nowMs;
        return std::clamp<qint64>(burstStart_ + kLongestMs - nowMs, 0, kQuietMs);
    }

private:
    qint64 burstStart_ = 0;
};
