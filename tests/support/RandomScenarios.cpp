/*
 * Builds random test cases from the caller's 64-bit Mersenne Twister. randomScenario draws a
 * sample rate, a time signature index and one to six blocks of transport states.
 * randomSyncScenario reuses those blocks and adds SyncSettings that sometimes change between
 * blocks, plus a host bar report for each block. Every draw goes through a Picker that holds a
 * reference to the same generator, so one seed always gives the same scenario, but only while the
 * order and number of draws stays the same. Inserting or removing a pick shifts every later value.
 */
#include "tests/support/RandomScenarios.h"

#include "engine/MusicalTime.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace quaverline::test
{

namespace
{
/** A uniform pick from low to high, whole numbers or not as the bounds are. */
struct Picker
{
    // Held by reference, so each pick advances the caller's generator, and so do the picks in
    // randomSettings and reportBar.
    std::mt19937_64& random;

    template <typename T>
    T operator() (T low, T high) const
    {
        // Integer picks include both bounds; real picks use the standard half-open range, from low
        // up to but not including high.
        if constexpr (std::is_integral_v<T>)
            return std::uniform_int_distribution<T> (low, high) (random);
        else
            return std::uniform_real_distribution<T> (low, high) (random);
    }

    /** One of the values. */
    template <typename T, size_t n>
    T among (const T (&values)[n]) const
    {
        // Picks an index from 0 to n - 1 inclusive, so every entry can be chosen and none past the
        // end.
        return values[(*this) (size_t (0), n - 1)];
    }
};

SyncSettings randomSettings (const Picker& pick)
{
    static constexpr int resolutions[] = { 1, 2, 3, 4, 8, 12, 24, 48, 96, 960 };
    static constexpr double widths[] = { 0.0, 0.5, 1.0, 5.0, 20.0, 1000.0 };
    static constexpr double levels[] = { classicLevelDb, 0.0, -6.0, -96.0, -200.0 };

    SyncSettings settings;
    // One time in ten the resolution is any whole number from -2 to 1000, including zero and
    // negatives, rather than one from the list.
    settings.pulsesPerQuarterNote = pick (0, 9) == 0 ? pick (-2, 1000) : pick.among (resolutions);
    // Half the time -1; otherwise eight in ten from 0 to 30, and the rest up to 300.
    settings.barIndex = pick (0, 1) == 0 ? -1 : pick (0, 9) < 8 ? pick (0, 30) : pick (0, 300);
    settings.start = static_cast<SyncStart> (pick (0, 2));
    settings.shape = static_cast<SyncShape> (pick (0, 1));
    // One in four widths are continuous from 0 to 50 ms; the rest come from the list, which
    // includes 0 and 1000.
    settings.widthMs = pick (0, 3) == 0 ? pick (0.0, 50.0) : pick.among (widths);
    settings.levelDb = pick (0, 3) == 0 ? pick (-100.0, 10.0) : pick.among (levels);
    settings.negativePolarity = pick (0, 3) == 0;

    // Six cases, of which three give an offset, so half of all settings have no offset at all.
    switch (pick (0, 5))
    {
        case 0:
            settings.offsetMs = pick (-50.0, 50.0);
            break;
        case 1:
            settings.offsetMs = pick (-1000.0, 1000.0);
            break;
        case 2:
            settings.offsetMs = pick (-3.0, 3.0);
            break;
        default:
            settings.offsetMs = 0.0;
            break;
    }

    settings.right = static_cast<SyncRightOutput> (pick (0, 2));
    settings.idle = static_cast<SyncIdle> (pick (0, 1));

    // Later settings that change nothing here: no swing, no Clock 2, every bar.
    settings.swingUnit = static_cast<SyncSwingUnit> (pick (0, 1));
    settings.pulsesPerQuarterNote2 = pick.among (resolutions);
    return settings;
}

/** What a host says of the bar at a position: true, missing or absurd. */
void reportBar (SyncTransport& host, const Picker& pick, int numerator, int denominator)
{
    // Bar length in quarter notes; for example 6/8 gives 6 * 4 / 8 = 3.
    const double barLength = numerator * 4.0 / denominator;

    // One in six blocks report no bar, one in six report a bar that need not fit, and the other
    // four in six report the bar that holds the position.
    switch (pick (0, 5))
    {
        case 0:
            return;
        case 1: // a bar start that does not fit the position, or a meter no bar has
            host.hasBarStart = true;
            host.barStartPosition = pick (-10.0, 100.0);
            host.numerator = pick (-1, 300);
            host.denominator = pick (-1, 70);
            return;
        default:
            host.hasBarStart = true;
            // Start of the bar that holds the position; for example 7.5 in 3/4 gives floor(2.5) *
            // 3 = 6.
            host.barStartPosition = std::floor (host.transport.ppqPosition / barLength) * barLength;
            host.numerator = numerator;
            host.denominator = denominator;
            return;
    }
}
} // namespace

Scenario randomScenario (std::mt19937_64& random)
{
    const Picker pick { random };

    static constexpr double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // Includes 1, 2 and odd sizes such as 97 next to the powers of two.
    static constexpr int sizes[] = { 1, 2, 64, 97, 98, 128, 256, 512, 1024, 2048, 4096 };

    Scenario scenario;
    // One in ten rates is any value from 1 to 400000 Hz rather than a common rate.
    scenario.sampleRate = pick (0, 9) == 0 ? pick (1.0, 400000.0) : rates[pick (0, 5)];
    // Seven in ten indices are 0 to 30; the rest can reach 255.
    scenario.timeSignatureIndex = static_cast<uint8_t> (pick (0, 9) < 7 ? pick (0, 30) : pick (0, 255));

    double bpm = pick (0, 9) == 0 ? pick (0.0, 2000.0) : pick (40.0, 300.0);
    double position = 0.0;

    switch (pick (0, 5))
    {
        case 0:
            position = 0.0;
            break;
        case 1:
            position = pick (-8.0, 64.0);
            break;
        case 2: // near a bar line, a tick or a binade
            position = std::round (pick (0.0, 64.0)) + pick (-0.01, 0.01);
            break;
        case 3:
            // Two to a power from -10 to 48, moved by up to 0.05, so positions sit near where the
            // double's exponent changes.
            position = std::ldexp (1.0, pick (-10, 48)) + pick (-0.05, 0.05);
            break;
        case 4:
            position = pick (0.0, 1.0e6);
            break;
        default:
            // A small start position, from 0 to 1/6 of a quarter note.
            position = pick (0.0, 8.0) / 48.0;
            break;
    }

    for (int b = pick (1, 6); b > 0; --b)
    {
        const int size = pick (0, 9) == 0 ? pick (1, 8192) : sizes[pick (0, 10)];
        // Nine in ten blocks are running; a stopped block leaves the position where it was.
        const bool running = pick (0, 9) != 0;
        scenario.blocks.push_back ({ size, { running, bpm, position } });

        // Advances by what musicalTime::quarterNotesIn gives for this block, so the next block
        // carries on where this one ended.
        if (running)
            position += musicalTime::quarterNotesIn (size, bpm, scenario.sampleRate);

        // Applies to the following block: one in ten jumps, and one in ten changes the tempo.
        switch (pick (0, 9))
        {
            case 0: // a loop back, or a jump
                // Loops back to four quarter notes before the current four-note group; for example
                // 9.3 gives floor(2.325) * 4 - 4 = 4.
                position = pick (0, 1) == 0 ? std::floor (position / 4.0) * 4.0 - 4.0 : pick (-1.0, 100.0);
                break;
            case 1:
                bpm = pick (20.0, 400.0);
                break;
            default:
                break;
        }
    }

    return scenario;
}

SyncScenario randomSyncScenario (std::mt19937_64& random)
{
    const Picker pick { random };
    static constexpr int numerators[] = { 1, 2, 3, 4, 5, 6, 7, 9, 12, 15 };
    static constexpr int denominators[] = { 1, 2, 4, 8, 16, 32 };

    // Uses the same generator first, so the transport draws come before every settings draw below.
    const auto transports = randomScenario (random);
    SyncScenario scenario;
    scenario.sampleRate = transports.sampleRate;
    // Seven in ten scenarios use RightBuffer value 0.
    scenario.right = static_cast<RightBuffer> (pick (0, 9) < 7 ? 0 : pick (1, 2));

    auto settings = randomSettings (pick);
    // The meter stays fixed for the whole scenario; only whether and how it is reported changes
    // from block to block.
    const int numerator = pick.among (numerators);
    const int denominator = pick.among (denominators);

    for (const auto& block : transports.blocks)
    {
        // One block in ten gets completely new settings.
        if (pick (0, 9) == 0)
            settings = randomSettings (pick);

        // Now and then one setting alone, as a user turns one knob mid-pulse.
        if (pick (0, 7) == 0)
            settings.shape = static_cast<SyncShape> (pick (0, 1));
        if (pick (0, 7) == 0)
            settings.widthMs = pick (0.0, 10.0);

        SyncBlockCase blockCase { block.numSamples, { block.transport }, settings };
        reportBar (blockCase.host, pick, numerator, denominator);
        scenario.blocks.push_back (blockCase);
    }

    return scenario;
}

// The environment variable overrides the count, and atoi gives 0 for text that is not a number.
// Sanitizer builds run 10000 scenarios; others run 100000.
int sweepScenarios()
{
    if (const char* text = std::getenv ("QUAVERLINE_SWEEP_SCENARIOS"))
        return std::atoi (text);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 10000;
#else
    return 100000;
#endif
}

} // namespace quaverline::test
