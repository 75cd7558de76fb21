#pragma once

#include <cmath>
#include <cstdint>

namespace quaverline
{

/** When JACK's frames are due on another clock (Link's), from a measurement
    at each cycle's start, smoothed: a measurement is the other clock now, less
    how long ago JACK says the cycle started, and carries the jitter of when
    the cycle's thread runs. The smoothed offset follows the measurements over
    about a second (so the two clocks may drift apart) and jumps to one that
    is more than 5 ms away (a new start, a lost cycle).

    The audio thread's own; nothing allocates, locks or throws.
*/
class FrameTimeline
{
public:
    /** One cycle's measurement: its first frame (JACK's 32-bit count) and
        the time, in microseconds, it started.
    */
    void measure (uint32_t frame, double micros, double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0) || ! std::isfinite (micros))
            return;

        // JACK's count wraps after 2^32 frames (a day at 48 kHz).
        frames += started ? int64_t (uint32_t (frame - lastFrame)) : int64_t (frame);
        lastFrame = frame;
        rate = sampleRate;

        const double offset = micros - double (frames) * 1.0e6 / rate;

        if (! started || std::abs (offset - smoothedOffset) > 5000.0)
            smoothedOffset = offset;
        else
            smoothedOffset += (offset - smoothedOffset) * 0.02;

        started = true;
    }

    /** The time, in microseconds, of a number of frames after the last
        measured cycle's start.
    */
    double microsAfter (double framesAfter) const noexcept
    {
        return (double (frames) + framesAfter) * 1.0e6 / rate + smoothedOffset;
    }

private:
    bool started = false;
    uint32_t lastFrame = 0;
    int64_t frames = 0;
    double rate = 48000.0;
    double smoothedOffset = 0.0;
};

} // namespace quaverline
