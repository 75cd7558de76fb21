/*
 * Tests parseJackOptions, the command-line reader for quaverline-jack. They cover its defaults
 * with no arguments, every option in both the "--opt value" and "--opt=value" forms, and repeated
 * --connect. They also check that clock options give the same sync settings and time-signature
 * index as parseRenderOptions gives for the same words. Each test takes the .options field of the
 * parse result and asserts it holds a value before reading from it.
 */
#include "tools/jack/JackOptions.h"
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

namespace quaverline::test
{

TEST (JackOptions, WithoutArgumentsFollowsWithTheClassicClock)
{
    // An empty argument list must still parse; sync stays empty here, unlike the clock cases below
    // where clock options are given.
    const auto options = parseJackOptions ({}).options;
    ASSERT_TRUE (options.has_value());
    EXPECT_EQ (options->clientName, "quaverline");
    EXPECT_TRUE (options->connections.empty());
    EXPECT_FALSE (options->master);
    EXPECT_FALSE (options->play);
    EXPECT_EQ (options->bpm, 120.0);
    EXPECT_EQ (options->meter.numerator, 4);
    EXPECT_EQ (options->meter.denominator, 4);
    EXPECT_FALSE (options->sync.has_value());
    EXPECT_EQ (options->timeSignatureIndex, timeSignature::initialIndex);
}

TEST (JackOptions, ReadsEveryOption)
{
    // --connect takes every word after it up to the next option, so both playback ports land in
    // connections before --name=drums ends the list.
    const auto options = parseJackOptions ({ "--connect",
                                             "system:playback_3",
                                             "system:playback_4",
                                             "--name=drums",
                                             "--master",
                                             "--play",
                                             "--tempo",
                                             "97.5",
                                             "--meter",
                                             "6/8" })
                             .options;
    ASSERT_TRUE (options.has_value());
    EXPECT_EQ (options->connections, (std::vector<std::string> { "system:playback_3", "system:playback_4" }));
    EXPECT_EQ (options->clientName, "drums");
    EXPECT_TRUE (options->master);
    EXPECT_TRUE (options->play);
    EXPECT_EQ (options->bpm, 97.5);
    EXPECT_EQ (options->meter.numerator, 6);
    EXPECT_EQ (options->meter.denominator, 8);

    // Repeated --connect appends in order, whichever of the two forms each one uses.
    const auto repeated = parseJackOptions ({ "--connect=a:in", "--connect", "b:in" }).options;
    ASSERT_TRUE (repeated.has_value());
    EXPECT_EQ (repeated->connections, (std::vector<std::string> { "a:in", "b:in" }));
}

TEST (JackOptions, ReadsTheClockAsQuaverlineRenderDoes)
{
    // Each list goes through both parsers, and only sync and timeSignatureIndex are compared;
    // "--offset -12.5" shows that a negative number after an option is read as its value, not as
    // an option.
    const std::vector<std::vector<std::string>> clocks {
        { "--time-signature", "7/8" },
        { "--resolution", "4", "--shape", "square", "--width", "10", "--right", "run" },
        { "--level=-6", "--polarity", "negative", "--offset", "-12.5", "--idle", "silent", "--start", "beat" },
        { "--resolution", "48", "--time-signature", "5/8", "--start", "now" },
        { "--preset", "Modular: 1 PPQN + reset", "--bar-every", "4", "--swing", "60", "--swing-unit", "8" },
        { "--right", "clock2", "--resolution2", "96" },
    };

    for (const auto& clock : clocks)
    {
        // Labels failures with the first two words, e.g. "--time-signature 7/8".
        SCOPED_TRACE (clock.front() + " " + clock[1]);
        const auto jack = parseJackOptions (clock).options;
        const auto render = parseRenderOptions (clock).options;
        ASSERT_TRUE (jack.has_value());
        ASSERT_TRUE (render.has_value());
        EXPECT_EQ (jack->sync, render->sync);
        EXPECT_EQ (jack->timeSignatureIndex, render->timeSignatureIndex);
    }

    // The result is dereferenced without a check, so --list-presets alone must parse successfully.
    EXPECT_TRUE (parseJackOptions ({ "--list-presets" }).options->listPresets);
}

} // namespace quaverline::test
