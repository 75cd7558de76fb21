/*
 * Gives JACK a bar, beat and tick from a beat count that is linear in frames between tempo
 * changes. Each change leaves an anchor (frame, beats, tempo), and beatsAt() extrapolates from it.
 * setTempo() only stores an atomic, from any thread; fill(), on the audio thread, notices the new
 * tempo, moves the anchor and hands the beats to fillBarBeatTick(), which turns them into JACK's
 * fields.
 */
#include "tools/jack/TimebaseMaster.h"

#include "engine/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace quaverline
{

namespace
{
/** The tempos a user can set, whatever reaches the master. */
double soundTempo (double beatsPerMinute) noexcept
{
    // NaN becomes 120 bpm; infinities clamp to the range's ends.
    return std::isnan (beatsPerMinute) ? 120.0 : std::clamp (beatsPerMinute, lowestTempo, highestTempo);
}

// Beyond this many beats from frame 0 the bar would not fit JACK's field.
constexpr double latestBeat = 1.0e9;
} // namespace

TimebaseMaster::TimebaseMaster (Meter meterToUse, double beatsPerMinute) noexcept
    : meter (meterToUse)
    , tempo (soundTempo (beatsPerMinute))
    , anchorTempo (soundTempo (beatsPerMinute))
{
}

void TimebaseMaster::setTempo (double beatsPerMinute) noexcept
{
    tempo.store (soundTempo (beatsPerMinute), std::memory_order_relaxed);
}

double TimebaseMaster::beatsAt (jack_nframes_t frame, double sampleRate) const noexcept
{
    // Signed difference: a frame before the anchor gives a negative offset instead of wrapping the
    // unsigned count.
    const double frames = double (int64_t (frame) - int64_t (anchorFrame));
    // At 48000 Hz and 120 bpm, 24000 frames past the anchor add 24000 * 120 / (60 * 48000) = 1
    // beat.
    return anchorBeats + frames * anchorTempo / (musicalTime::secondsPerMinute * sampleRate);
}

void TimebaseMaster::fill (jack_position_t& position, double sampleRate) noexcept
{
    // A zero, negative, NaN or infinite rate leaves the position as JACK gave it.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    if (position.frame < anchorFrame)
    {
        anchorFrame = 0;
        anchorBeats = 0.0;
    }

    // The anchor takes the old tempo's beat at this frame before the tempo switches, so the count
    // stays continuous.
    if (const auto now = tempo.load (std::memory_order_relaxed); now != anchorTempo)
    {
        anchorBeats = beatsAt (position.frame, sampleRate);
        anchorFrame = position.frame;
        anchorTempo = now;
    }

    fillBarBeatTick (position, meter, beatsAt (position.frame, sampleRate), anchorTempo);
}

void fillBarBeatTick (jack_position_t& position, Meter meter, double beats, double beatsPerMinute) noexcept
{
    beats = std::isfinite (beats) ? std::clamp (beats, 0.0, latestBeat) : 0.0;
    const double ticksPerBeat = TimebaseMaster::ticksPerBeat;
    const double wholeBeats = std::floor (beats);
    // In 4/4, 9.25 beats gives 9 whole beats and 2 bars: bar 3, beat 2, tick 480.
    const double bars = std::floor (wholeBeats / meter.numerator);

    position.valid = jack_position_bits_t (JackPositionBBT | JackTickDouble);
    position.bar = int32_t (bars) + 1;
    position.beat = int32_t (wholeBeats - bars * meter.numerator) + 1;
    position.tick_double = (beats - wholeBeats) * ticksPerBeat;
    position.tick = int32_t (position.tick_double);
    // Ticks from frame 0 to this bar's start: 2 bars in 4/4 give 15360.
    position.bar_start_tick = bars * meter.numerator * ticksPerBeat;
    position.beats_per_bar = float (meter.numerator);
    position.beat_type = float (meter.denominator);
    position.ticks_per_beat = ticksPerBeat;
    position.beats_per_minute = beatsPerMinute;
}

} // namespace quaverline
