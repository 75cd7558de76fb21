#pragma once

#include "engine/ClockMachine.h"
#include "engine/SyncBlock.h"
#include "engine/SyncSettings.h"

#include <atomic>
#include <cstdint>

namespace quaverline
{

/** Quaverline Sync's clock: the classic clock's decisions with a resolution, a
    bar, a start, a pulse and outputs of the user's choice.

    Positions are those of repeated addition from the host's position (moved
    by the offset); a tick is the float value of 1 / resolution quarter notes,
    moved by the swing (engine/Swing.h) when there is one; the bar is set by
    hand or the host's, counted from the host's bar start. "Clock 2" on the
    right output is this clock again at its own resolution, with a machine of
    its own.
    With 24 PPQN, a bar set by hand, "Next bar", the classic pulse at its level,
    positive, no offset, the right output on "Clock" and the classic idle
    signal, the left output is the classic clock's, sample for sample.

    Samples are decided one by one only near a decision: where the clock may
    lock on, a tick or a bar start is due, a pulse ends or double rate may
    end. Between those, where PositionBounds proves that nothing can change,
    the outputs are written as fills and copies. The result is bit for bit
    that of deciding every sample on its own.

    Real-time safe: render() allocates nothing, takes no lock and throws nothing.
*/
class SyncClockRenderer
{
public:
    enum class Status
    {
        stopped,
        waiting, // running, not yet counting
        running
    };

    /** The engine sample rate; until the first call it is 1.0. */
    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate() const noexcept;

    /** Renders numSamples samples into left and right. right may be null, or
        the same as left when the right output is "Clock" (or "Clock 2", which
        then is not heard).
    */
    void render (float* left,
                 float* right,
                 int numSamples,
                 const SyncTransport& host,
                 const SyncSettings& settings) noexcept;

    /** What the clock did at the end of the last block; for other threads. */
    Status getStatus() const noexcept { return status.load (std::memory_order_relaxed); }

private:
    /** The block's outputs and where their idle signals are. */
    struct Outputs
    {
        float* left;
        float* right; // null: none to write
        bool leftToggle = false;
        bool rightToggle = false;
    };

    void renderClock (float* left,
                      float* right,
                      int numSamples,
                      const SyncTransport& host,
                      const SyncSettings& settings) noexcept;
    void renderStopped (float* left, float* right, int numSamples, const SyncSettings& settings) noexcept;
    void renderRunning (Outputs& outputs, int numSamples, const SyncBlock& block) noexcept;
    int64_t quietStretch (double position, int64_t remaining, bool hasRight, const SyncBlock& block) const noexcept;
    int64_t quietBeforePosition (double position, int64_t count, bool hasRight, const SyncBlock& block) const noexcept;
    int64_t quietWhileWaiting (double position, int64_t count, const SyncBlock& block) const noexcept;
    int64_t quietWhileCounting (double position, int64_t count, bool hasRight, const SyncBlock& block) const noexcept;
    void renderQuietly (Outputs& outputs, int64_t first, int64_t count, bool counts, const SyncBlock& block) noexcept;
    void renderSample (Outputs& outputs, int64_t i, double position, const SyncBlock& block) noexcept;
    void lockOn (double position, const SyncBlock& block) noexcept;
    void startCounting (bool atDoubleRate) noexcept;

    std::atomic<double> sampleRate { 1.0 };
    std::atomic<Status> status { Status::stopped };
    LevelGain levelGain;

    ClockMachine clock;
    ClockMachine secondClock; // Clock 2's, swapped in while it renders
    Pulse barPulse;
};

} // namespace quaverline
