#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quaverline
{

/** Follows a clock arriving on an audio input, sample by sample: finds its
    pulses (of either polarity: the leading edge is the crossing, halfway
    between the signal's recent highs and lows and between samples, into the
    side of its first excursion out of quiet, or of the side it clearly
    spends less time in), counts them (a gap of about two spacings
    holds a missing pulse, one of less than half a spacing an extra one),
    and fits a straight line through the last pulses for the spacing.

    Frames are counted from any start, only growing. A run starts with the
    first pulse after silence (quarter note 0 there) and ends when no pulse
    has come for two spacings.

    Real-time safe: nothing allocates, locks or throws.
*/
class ClockFollower
{
public:
    ClockFollower (int pulsesPerQuarterNote, double sampleRate) noexcept;

    /** Reads a block of the input whose first sample is at frame first. */
    void process (const float* samples, int numSamples, int64_t first) noexcept;

    /** Whether a run is on at a frame: pulses have come, the last less than
        two spacings before it.
    */
    bool isRunning (double frame) const noexcept;

    /** The runs so far: grows by one each time the clock starts again. */
    int64_t runs() const noexcept { return runCount; }

    /** The tempo in quarter notes a minute, once two pulses of the run have
        come (or one, after a restart with the tempo known).
    */
    std::optional<double> bpm() const noexcept;

    /** The run's position in quarter notes at a frame, from its first pulse;
        nothing before the tempo is known.
    */
    std::optional<double> quarterNotesAt (double frame) const noexcept;

    /** Starts a run at the next pulse (when a run line rises), keeping the
        tempo known so far.
    */
    void restartAtNextPulse() noexcept;

    /** Where the run's last pulse was, in quarter notes from its first. */
    double lastPulsePosition() const noexcept { return lastPlace / ppqn; }

private:
    void onEdge (double frame) noexcept;
    void fit() noexcept;

    const int ppqn;
    const double sampleRate;

    // The edge finder.
    float high = 0.0f, low = 0.0f;
    double highShare = 0.5; // how much of the time the signal is above the middle
    bool pulseIsHigh = true;
    bool inPulse = false;
    float previous = 0.0f;
    bool hasPrevious = false;

    // The run: the last pulses' frames and places (counted in pulses).
    static constexpr int window = 48;
    std::array<double, window> frames {};
    std::array<double, window> places {};
    int count = 0; // pulses of the run, up to window kept
    bool restartPending = false;
    int64_t runCount = 0;
    double lastFrame = 0.0, lastPlace = 0.0;
    double spacing = 0.0;    // frames, fitted
    double fittedLast = 0.0; // the line's frame at the last place
};

} // namespace quaverline
