// quaverline-analyze as a user runs it: on clocks quaverline-render wrote, on
// a reference, and on files and arguments it must refuse, writing nothing then.

#include "tests/tools/ToolFixture.h"
#include "tools/analyze/AnalyzeOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quaverline::test
{

namespace
{
/** Runs the tools in a scratch folder. */
class AnalyzeTool : public ToolFixture
{
protected:
    // The tests that parse the output of --json - as JSON pass false for withErrors, because the
    // whole output string goes to the JSON parser.
    ToolRun analyze (const std::string& arguments, bool withErrors = true) const
    {
        return runTool (QUAVERLINE_ANALYZE_PATH, arguments, withErrors);
    }

    // A failed ASSERT here leaves only this helper, not the test that called it, so a failed
    // render shows up as a failure with the arguments but the test goes on.
    void render (const std::string& arguments) const
    {
        ASSERT_EQ (runTool (QUAVERLINE_RENDER_PATH, arguments).exitStatus, 0) << arguments;
    }

    // Writes a mono, 32-bit, 48 kHz WAV so the tests can build recordings that quaverline-render
    // would never produce.
    void writeWav (const char* name, const std::vector<float>& samples) const
    {
        const auto target = file (name);
        // JUCE's FileOutputStream appends to a file that already exists, so the old file is
        // removed first to start from empty.
        target.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (target.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        const float* channels[] = { samples.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, int (samples.size())));
    }
};
} // namespace

// At 120 bpm there are 2 quarter notes a second, so 2 seconds at 24 PPQN gives 2 × 2 × 24 = 96
// pulses, the count checked in the summary and the JSON.
TEST_F (AnalyzeTool, ReportsTheClockAndWritesJsonAndPlot)
{
    render ("--seconds 2 --output clock.wav");
    const auto result = analyze ("clock.wav --tempo 120 --json report.json --plot report.png");
    ASSERT_EQ (result.exitStatus, 0) << result.output;
    EXPECT_NE (result.output.find ("96 pulses on channel 1 (positive), 48000 Hz"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("Clock: 24 PPQN at 120.000 bpm"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("Missing pulses: 0; extra pulses: 0"), std::string::npos) << result.output;

    const auto json = file ("report.json").loadFileAsString();
    const auto parsed = juce::JSON::parse (json);
    ASSERT_TRUE (parsed.isObject()) << json;

    // Every one of these keys must be in the report, whether or not a reference was given.
    for (const auto* key : { "pulses",
                             "sample_rate",
                             "channel",
                             "polarity",
                             "tempo_bpm",
                             "ppqn",
                             "swing",
                             "spacing_samples",
                             "jitter_ms",
                             "drift_ppm",
                             "missing",
                             "extra",
                             "width_ms",
                             "peak_dbfs",
                             "warnings" })
        EXPECT_TRUE (parsed.hasProperty (key)) << key;

    // latency_ms is only reported against a --reference, as the latency test shows.
    EXPECT_FALSE (parsed.hasProperty ("latency_ms"));
    EXPECT_EQ (int (parsed["pulses"]), 96);
    EXPECT_EQ (int (parsed["ppqn"]), 24);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file ("report.png")).isValid());
}

TEST_F (AnalyzeTool, ASwungClockIsRecognisedAndMeasuredOnItsGrid)
{
    // The escaped quotes keep the preset name, with its spaces and colon, as one argument.
    render ("--seconds 4 --preset \"High rates: 24 PPQN 5ms\" --swing 62 --swing-unit 8 --output swung.wav");
    // --json - sends the report to standard output, so the output itself is parsed below.
    const auto result = analyze ("swung.wav --tempo 120 --json -", false);
    ASSERT_EQ (result.exitStatus, 0) << result.output;
    const auto parsed = juce::JSON::parse (juce::String (result.output));
    ASSERT_TRUE (parsed.isObject()) << result.output;
    EXPECT_NEAR (double (parsed["swing"]["percent"]), 62.0, 0.2);
    EXPECT_EQ (int (parsed["swing"]["unit"]), 8);
    // missing is a list of pulses here, and an empty list means none was missed.
    EXPECT_EQ (parsed["missing"].size(), 0);
    // Jitter stays under 0.05 ms only because the pulses are measured against the swung grid that
    // was found.
    EXPECT_LT (double (parsed["jitter_ms"]["max"]), 0.05);

    // Stated, the summary says it in words.
    const auto stated = analyze ("swung.wav --tempo 120 --swing 62 --swing-unit 8");
    EXPECT_NE (stated.output.find ("swing 62.0 % on 8ths"), std::string::npos) << stated.output;
    EXPECT_NE (stated.output.find ("Jitter against the swung grid"), std::string::npos) << stated.output;
}

TEST_F (AnalyzeTool, LatencyBehindAReferenceAndJsonOnStandardOutput)
{
    // The sent clock and the received clock share resolution and shape, so they differ only by the
    // 10 ms offset.
    render ("--seconds 1 --resolution 4 --shape square --output sent.wav");
    render ("--seconds 1 --resolution 4 --shape square --offset 10 --output received.wav");

    // A Quaverline Sync clock 10 ms later: the latency a device's offset must make up.
    const auto result = analyze ("received.wav --ppqn 4 --reference sent.wav --json -", false);
    ASSERT_EQ (result.exitStatus, 0) << result.output;
    const auto parsed = juce::JSON::parse (juce::String (result.output));
    ASSERT_TRUE (parsed.isObject()) << result.output;
    // A tolerance of 0.03 ms is about 1.4 samples at 48 kHz.
    EXPECT_NEAR (double (parsed["latency_ms"]["mean"]), 10.0, 0.03);
    // No tempo is given, so 120 bpm has to come from the pulse spacing alone.
    EXPECT_NEAR (double (parsed["tempo_bpm"]), 120.0, 0.01);
}

// Every refusal must exit with status 2 and create no output file, even when the output is named
// before the problem is found.
TEST_F (AnalyzeTool, RefusesWhatItCannotReadAndWritesNothing)
{
    render ("--seconds 1 --output clock.wav");
    file ("notes.txt").replaceWithText ("not a recording");
    // A zero-length file, which must be refused in the same way as text that is not a WAV.
    file ("empty.wav").create();
    // One second of digital silence: a valid WAV with nothing in it to analyze.
    writeWav ("silent.wav", std::vector<float> (48000, 0.0f));

    const struct
    {
        const char* arguments;
        const char* message;
    } cases[] = {
        { "notes.txt --json out.json", "is not a readable WAV file" },
        { "empty.wav --json out.json", "is not a readable WAV file" },
        { "silent.wav --json out.json", "is silent" },
        { "missing.wav --json out.json", "is not a file" },
        { "clock.wav --channel 3 --json out.json", "has no channel 3 (it has 2)" },
        { "clock.wav --channel 0 --json out.json", "--channel takes a number from 1 to 64" },
        { "clock.wav --tempo fast --json out.json", "--tempo takes a number from 1 to 999" },
        { "clock.wav --ppqn 5 --json out.json", "--ppqn takes 1, 2, 4, 8, 12, 24, 48 or 96" },
        { "clock.wav --polarity up --json out.json", "--polarity takes positive|negative" },
        { "clock.wav --reference notes.txt --json out.json", "is not a readable WAV file" },
        { "--json out.json", "name the recording to analyze" },
        { "clock.wav other.wav --json out.json", "one recording at a time" },
        { "clock.wav --json out.json --plot out.json", "same file" },
        { "clock.wav --json", "--json needs a value" },
    };

    // out.json is checked after each case, so the first case that leaves it behind is the one
    // named in the failure.
    for (const auto& c : cases)
    {
        const auto result = analyze (c.arguments);
        EXPECT_EQ (result.exitStatus, 2) << c.arguments;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << c.arguments << ": " << result.output;
        EXPECT_FALSE (file ("out.json").exists()) << c.arguments;
    }
}

TEST_F (AnalyzeTool, NoOutputIsWrittenOverAnInputOrAnotherOutput)
{
    render ("--seconds 1 --output take.wav");
    // hard.json becomes a second name for take.wav's data, so refusing to write it takes more than
    // comparing path strings.
    ASSERT_EQ (link (file ("take.wav").getFullPathName().toRawUTF8(), file ("hard.json").getFullPathName().toRawUTF8()),
               0);
    // Reads the recording's bytes, so the test can confirm that no refused run changed them,
    // including through the hard link.
    const auto contents = [this]
    {
        juce::MemoryBlock block;
        file ("take.wav").loadFileAsData (block);
        return block;
    };
    const auto recording = contents();

    // The cases, in order: an output on the input's own name, the same name spelled with ./, the
    // hard link, two outputs that are one file, an output on the reference, and --json followed by
    // something that looks like an option.
    for (const auto* arguments : { "take.wav --json take.wav",
                                   "take.wav --plot ./take.wav",
                                   "take.wav --json hard.json",
                                   "take.wav --json out.json --plot ./out.json",
                                   "take.wav --json out.json --reference take.wav --plot take.wav",
                                   "take.wav --json --ppqn=-100" })
    {
        const auto result = analyze (arguments);
        EXPECT_EQ (result.exitStatus, 2) << arguments << ": " << result.output;
        EXPECT_TRUE (contents() == recording) << arguments;
        EXPECT_FALSE (file ("out.json").exists()) << arguments;
    }

    // "--ppqn=-100" must have been read as a missing value for --json, never as a file name.
    EXPECT_FALSE (file ("--ppqn=-100").exists());

    // A file of such a name is named as a path.
    EXPECT_EQ (analyze ("take.wav --json ./--ppqn=-100").exitStatus, 0);
    // Spelled with ./, the same name is a path, and the report is written there.
    EXPECT_TRUE (file ("--ppqn=-100").existsAsFile());
}

TEST_F (AnalyzeTool, AFileWithoutPulsesSaysSo)
{
    // Two seconds of pre-roll: the idle signal only.
    render ("--seconds 2 --start -8 --output idle.wav");
    // The idle signal is well formed, so this is an analysis result and not a refusal.
    const auto result = analyze ("idle.wav --json out.json");
    // Exit status 1, no pulses found, is kept apart from status 2, which means arguments or inputs
    // were refused.
    EXPECT_EQ (result.exitStatus, 1) << result.output;
    EXPECT_NE (result.output.find ("no clock pulses found"), std::string::npos) << result.output;
    // A failed analysis writes no report either.
    EXPECT_FALSE (file ("out.json").exists());
}

TEST (AnalyzeOptions, ReadsEveryOption)
{
    // This mixes --name=value and --name value forms, so both have to parse.
    const auto parsed = parseAnalyzeOptions ({ "take.wav",
                                               "--channel=2",
                                               "--polarity",
                                               "negative",
                                               "--tempo",
                                               "97.5",
                                               "--ppqn",
                                               "48",
                                               "--reference",
                                               "ref.wav",
                                               "--json",
                                               "-",
                                               "--plot",
                                               "a.png",
                                               "--swing",
                                               "57.5",
                                               "--swing-unit",
                                               "16" });
    // options is empty when parsing fails, and error then holds the message.
    ASSERT_TRUE (parsed.options) << parsed.error;
    const auto& o = *parsed.options;
    EXPECT_EQ (o.recording, "take.wav");
    // --channel=2 is stored as 1: the command line counts channels from 1, the stored value from
    // 0.
    EXPECT_EQ (o.search.channel, 1);
    EXPECT_EQ (o.search.polarity, Polarity::negative);
    EXPECT_EQ (o.knowledge.tempoBpm, 97.5);
    EXPECT_EQ (o.knowledge.ppqn, 48);
    EXPECT_EQ (o.reference, "ref.wav");
    EXPECT_EQ (o.jsonFile, "-");
    EXPECT_EQ (o.plotFile, "a.png");
    EXPECT_EQ (o.knowledge.swingPercent, 57.5);
    EXPECT_EQ (o.knowledge.swingUnit, 16);
    // Only 8 or 16 are accepted, and the error message quotes the value that was refused.
    EXPECT_EQ (parseAnalyzeOptions ({ "take.wav", "--swing-unit", "4" }).error, "--swing-unit takes 8|16, not \"4\"");
}

} // namespace quaverline::test
