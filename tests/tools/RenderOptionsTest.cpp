/*
 * Checks parseRenderOptions, lengthInSamples, parseTimeSignature and syncParameters::settingsFrom
 * against fixed inputs. The inputs cover the defaults, each option in both its separate-value and
 * --name=value spellings, the sync options that switch rendering to Quaverline Sync, and a table
 * of refused arguments. parseRenderOptions gives either options or an error text, and each test
 * checks options first, printing error when the parse fails. Lengths are checked as exact sample
 * counts, so each expectation is a product of bars, beats, tempo and sample rate. Time signatures
 * are kept as an index, and the parameterised suites pin how text maps to it.
 */
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

namespace quaverline::test
{

using namespace quaverline;

TEST (RenderOptions, DefaultsRenderTwoBarsOfEightEighthsAt120Bpm)
{
    // An empty argument list must still parse: no option is required.
    const auto parsed = parseRenderOptions ({});
    ASSERT_TRUE (parsed.options);
    // Index 6 is 8/8, because the table further down maps N/8 to N minus 2.
    EXPECT_EQ (parsed.options->timeSignatureIndex, 6);
    EXPECT_EQ (parsed.options->bitDepth, 32);
    // A bar of 8/8 is eight eighths, or 4 quarter notes. Two bars are 8 quarters, which at 120 bpm
    // last 4 seconds; at the default 48000 Hz that is 192000 samples.
    EXPECT_EQ (lengthInSamples (*parsed.options), 4 * 48000);
}

TEST (RenderOptions, ReadsEveryOptionInBothSpellings)
{
    // Mixes the separate-value spelling with --sample-rate=44100 and --plot=a.png, and the time
    // signature keeps a leading space, which must be accepted.
    const auto parsed = parseRenderOptions ({ "--tempo",
                                              "90",
                                              "--sample-rate=44100",
                                              "--start",
                                              "-1",
                                              "--seconds",
                                              "2.5",
                                              "--time-signature",
                                              " 7/8",
                                              "--block-size",
                                              "64",
                                              "--channels",
                                              "8",
                                              "--bit-depth",
                                              "24",
                                              "--output",
                                              "a.wav",
                                              "--plot=a.png" });
    // Streaming parsed.error makes a failed parse show its reason.
    ASSERT_TRUE (parsed.options) << parsed.error;
    const auto& o = *parsed.options;
    EXPECT_EQ (o.bpm, 90.0);
    EXPECT_EQ (o.sampleRate, 44100.0);
    // A number after --start is a start position; a word such as beat chooses a Quaverline Sync
    // start instead, as in the sync test below.
    EXPECT_EQ (o.startPosition, -1.0);
    // 7/8 gives 7 minus 2 = 5.
    EXPECT_EQ (o.timeSignatureIndex, 5);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.numChannels, 8);
    EXPECT_EQ (o.bitDepth, 24);
    EXPECT_EQ (o.outputFile, "a.wav");
    EXPECT_EQ (o.plotFile, "a.png");
    // --seconds 2.5 at 44100 Hz is 110250 samples; once seconds are given, tempo and time
    // signature do not change the length.
    EXPECT_EQ (lengthInSamples (o), 110250);
}

TEST (RenderOptions, BarsFollowTheTimeSignature)
{
    // Three bars of 7/8 at 105 bpm: 10.5 quarter notes, 6 seconds.
    const auto parsed = parseRenderOptions ({ "--bars", "3", "--time-signature", "7/8", "--tempo", "105" });
    ASSERT_TRUE (parsed.options);
    // 6 seconds at the default 48000 Hz.
    EXPECT_EQ (lengthInSamples (*parsed.options), 6 * 48000);
}

TEST (RenderOptions, SwingClock2BarEveryAndPresets)
{
    // The preset comes first. Options after it override what it set, while what they leave alone,
    // here the resolution and the shape, stays as the preset set it.
    const auto parsed = parseRenderOptions ({ "--preset",
                                              "modular: 4 ppqn + reset",
                                              "--swing",
                                              "58",
                                              "--swing-unit",
                                              "8",
                                              "--right",
                                              "clock2",
                                              "--resolution2",
                                              "24",
                                              "--bar-every",
                                              "4" });
    ASSERT_TRUE (parsed.options) << parsed.error;
    // sync is filled because sync options were given, and settingsFrom turns it into the settings
    // these checks read.
    const auto settings = syncParameters::settingsFrom (*parsed.options->sync);
    EXPECT_EQ (settings.pulsesPerQuarterNote, 4); // the preset's
    EXPECT_EQ (settings.shape, SyncShape::square);
    EXPECT_EQ (settings.swingPercent, 58.0);
    EXPECT_EQ (settings.swingUnit, SyncSwingUnit::eighth);
    EXPECT_EQ (settings.right, SyncRightOutput::clock2); // changed after the preset
    EXPECT_EQ (settings.pulsesPerQuarterNote2, 24);
    EXPECT_EQ (settings.barEvery, 4);

    // --list-presets alone still parses to options, with listPresets set for the caller to act on.
    const auto list = parseRenderOptions ({ "--list-presets" });
    ASSERT_TRUE (list.options);
    EXPECT_TRUE (list.options->listPresets);
}

TEST (RenderOptions, AnySyncOptionRendersQuaverlineSync)
{
    // With no sync option, sync stays empty.
    EXPECT_FALSE (parseRenderOptions ({}).options->sync);

    // Every sync option at once. Here --start takes a word, not a number, and
    // --host-time-signature is a separate option from --time-signature.
    const auto parsed = parseRenderOptions ({ "--resolution",
                                              "4",
                                              "--shape",
                                              "square",
                                              "--width",
                                              "12.5",
                                              "--level",
                                              "-6",
                                              "--polarity",
                                              "negative",
                                              "--offset",
                                              "-20",
                                              "--right",
                                              "run",
                                              "--idle",
                                              "silent",
                                              "--start",
                                              "beat",
                                              "--host-time-signature",
                                              "7/8",
                                              "--bars",
                                              "2" });
    ASSERT_TRUE (parsed.options) << parsed.error;
    ASSERT_TRUE (parsed.options->sync);
    const auto settings = syncParameters::settingsFrom (*parsed.options->sync);
    EXPECT_EQ (settings.pulsesPerQuarterNote, 4);
    EXPECT_EQ (settings.shape, SyncShape::square);
    EXPECT_EQ (settings.widthMs, 12.5);
    EXPECT_EQ (settings.levelDb, -6.0);
    EXPECT_TRUE (settings.negativePolarity);
    EXPECT_EQ (settings.offsetMs, -20.0);
    EXPECT_EQ (settings.right, SyncRightOutput::run);
    EXPECT_EQ (settings.idle, SyncIdle::silent);
    EXPECT_EQ (settings.start, SyncStart::nextBeat);
    // With --host-time-signature given, barIndex is -1, unlike the hand-set case below.
    EXPECT_EQ (settings.barIndex, -1);

    // Two bars of the host's 7/8 at 120 bpm: 7 quarter notes, 3.5 seconds.
    EXPECT_EQ (lengthInSamples (*parsed.options), 168000);

    // A bar set by hand is one of Quaverline Sync's.
    const auto byHand = parseRenderOptions ({ "--right", "bar", "--time-signature", "6/8" });
    ASSERT_TRUE (byHand.options) << byHand.error;
    // 6/8 is index 4 (6 minus 2), the same index parseTimeSignature gives, so barIndex holds the
    // index of the time signature set by hand.
    EXPECT_EQ (syncParameters::settingsFrom (*byHand.options->sync).barIndex, 4);
}

// One row of the time-signature table: the text, and the index it should give, or nullopt when the
// text must be refused.
struct TimeSignatureText
{
    const char* text;
    std::optional<int> index;
};

// Lets GoogleTest name a failing case by its quoted text.
void PrintTo (const TimeSignatureText& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class TimeSignatureParsing : public testing::TestWithParam<TimeSignatureText>
{
};

TEST_P (TimeSignatureParsing, GivesTheIndex)
{
    // The optional is compared whole, so a refusal must give nullopt, not some index.
    EXPECT_EQ (parseTimeSignature (GetParam().text), GetParam().index);
}

// N/8 maps to N minus 2 for N from 2 to 257, so 2/8 is 0 and 257/8 is 255. A bare integer from 0
// to 255 is taken as the index itself. The rows refused are 1/8 and 258/8 (out of range), a
// denominator other than 8, 256, a negative number, a decimal, an exponent, hex and the empty
// string.
INSTANTIATE_TEST_SUITE_P (RenderOptions,
                          TimeSignatureParsing,
                          testing::Values (TimeSignatureText { " 8/8", 6 },
                                           TimeSignatureText { "3/8", 1 },
                                           TimeSignatureText { "32/8", 30 },
                                           TimeSignatureText { "2/8", 0 },
                                           TimeSignatureText { "257/8", 255 },
                                           TimeSignatureText { "0", 0 },
                                           TimeSignatureText { "255", 255 },
                                           TimeSignatureText { "1/8", std::nullopt },
                                           TimeSignatureText { "258/8", std::nullopt },
                                           TimeSignatureText { "3/4", std::nullopt },
                                           TimeSignatureText { "256", std::nullopt },
                                           TimeSignatureText { "-1", std::nullopt },
                                           TimeSignatureText { "6.5", std::nullopt },
                                           TimeSignatureText { "x/8", std::nullopt },
                                           TimeSignatureText { "1e1/8", std::nullopt },
                                           TimeSignatureText { "0x6", std::nullopt },
                                           TimeSignatureText { "", std::nullopt }));

// One refused command line, with a piece of text its error must contain.
struct BadArguments
{
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo (const BadArguments& c, std::ostream* os)
{
    *os << testing::PrintToString (c.arguments);
}

class RenderArgumentErrors : public testing::TestWithParam<BadArguments>
{
};

TEST_P (RenderArgumentErrors, SayWhatIsWrong)
{
    const auto parsed = parseRenderOptions (GetParam().arguments);
    EXPECT_FALSE (parsed.options);
    // A substring check: a row may give a whole message or just the option's name, as the --level
    // row does.
    EXPECT_NE (parsed.error.find (GetParam().message), std::string::npos) << parsed.error;
}

// Some rows to note. 2/8 is valid on its own but refused once a sync option such as --idle is
// given. 9000 bars of 8/8 at 1 bpm would last 36000 minutes. 1e-300 is refused by --bars as a
// number, while 0.0000000001 parses and then fails as shorter than one sample. A value starting
// with -- is refused rather than taken as a file name, and a bare word is an unknown argument, not
// an output.
INSTANTIATE_TEST_SUITE_P (
    RenderOptions,
    RenderArgumentErrors,
    testing::Values (BadArguments { { "--tempo" }, "--tempo needs a value" },
                     BadArguments { { "--resolution", "5" }, "--resolution takes 1, 2, 4" },
                     BadArguments { { "--shape", "sine" }, "--shape takes classic|square" },
                     BadArguments { { "--width", "0.1" }, "--width takes a number from 0.5" },
                     BadArguments { { "--level", "3" }, "--level" },
                     BadArguments { { "--offset", "-200" }, "--offset" },
                     BadArguments { { "--right", "left" }, "--right takes clock|run|bar|clock2" },
                     BadArguments { { "--swing", "80" }, "--swing takes a number from 50" },
                     BadArguments { { "--swing-unit", "4" }, "--swing-unit takes 8|16" },
                     BadArguments { { "--bar-every", "2.5" }, "--bar-every" },
                     BadArguments { { "--resolution2", "3" }, "--resolution2 takes 1, 2, 4" },
                     BadArguments { { "--preset", "Techno" }, "--preset takes one of the names --list-presets shows" },
                     BadArguments { { "--start", "later" }, "--start takes bar|beat|now" },
                     BadArguments { { "--host-time-signature", "7/6" }, "--host-time-signature takes N/D" },
                     BadArguments { { "--idle", "classic", "--time-signature", "2/8" },
                                    "with Quaverline Sync, --time-signature takes 3/8" },
                     BadArguments { { "--tempo", "fast" }, "--tempo takes a number from 1 to 999" },
                     BadArguments { { "--tempo", "0" }, "--tempo" },
                     BadArguments { { "--tempo", "nan" }, "--tempo" },
                     BadArguments { { "--sample-rate", "0" }, "--sample-rate" },
                     BadArguments { { "--block-size", "0" }, "--block-size" },
                     BadArguments { { "--block-size", "1.5" }, "--block-size" },
                     BadArguments { { "--channels", "0" }, "--channels" },
                     BadArguments { { "--bit-depth", "8" }, "--bit-depth takes 16, 24 or 32" },
                     BadArguments { { "--time-signature", "3/4" }, "--time-signature" },
                     BadArguments { { "--seconds", "-1" }, "--seconds" },
                     BadArguments { { "--seconds", "1", "--bars", "1" }, "not both" },
                     BadArguments { { "--seconds", "1e9" }, "--seconds" },
                     BadArguments { { "--bars", "9000", "--tempo", "1" }, "longer than an hour" },
                     BadArguments { { "--output", "" }, "--output needs a file name" },
                     BadArguments { { "--output", "x", "--plot", "--tempo=90" }, "looks like an option" },
                     BadArguments { { "--tempo", "0x10" }, "--tempo" },
                     BadArguments { { "--tempo", "1e2" }, "--tempo" },
                     BadArguments { { "--tempo", "inf" }, "--tempo" },
                     BadArguments { { "--bit-depth", "0x10" }, "--bit-depth" },
                     BadArguments { { "--seconds", "0" }, "shorter than one sample" },
                     BadArguments { { "--seconds", "-0" }, "shorter than one sample" },
                     BadArguments { { "--bars", "0" }, "shorter than one sample" },
                     BadArguments { { "--bars", "1e-300" }, "--bars" },
                     BadArguments { { "--bars", "0.0000000001" }, "shorter than one sample" },
                     BadArguments { { "--colour", "red" }, "unknown option \"--colour\"" },
                     BadArguments { { "clock.wav" }, "unknown argument \"clock.wav\"" }));

} // namespace quaverline::test
