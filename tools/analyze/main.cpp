// quaverline-analyze: reads a recording of a clock (an interface's output
// patched back into an input, or any clock WAV) and reports what a device on
// that cable receives: the pulses' timing, tempo and resolution, jitter,
// drift, missing and extra pulses, width, level and latency.

#include "tools/analyze/AnalysisPlot.h"
#include "tools/analyze/AnalyzeOptions.h"
#include "tools/analyze/ReportText.h"
#include "tools/analyze/WavRecording.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ToolVersion.h"
#include "tools/pulses/RecordingAnalysis.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int exitNoPulses = 1;
constexpr int exitBadInput = 2;

int fail (const std::string& message, int status)
{
    std::cerr << "quaverline-analyze: " << message << std::endl;
    return status;
}

std::string cannotRead (const std::string& path)
{
    return "\"" + path + "\" could not be read to its end";
}

/** The first pass over a recording: its levels, or why it cannot hold a clock. */
struct LevelsOrError
{
    quaverline::RecordingLevels levels;
    std::string error;
};

LevelsOrError surveyLevelsOf (quaverline::RecordingSource& recording, const std::string& path)
{
    auto levels = quaverline::surveyLevels (recording);

    if (! levels.readToEnd)
        return { {}, cannotRead (path) };

    if (levels.loudest == 0.0f)
        return { {}, "\"" + path + "\" is silent" };

    return { std::move (levels), {} };
}
} // namespace

int main (int argc, char* argv[])
{
    const auto parsed = quaverline::parseAnalyzeOptions ({ argv + 1, argv + argc });

    if (! parsed.options)
        return fail (parsed.error + "\nTry quaverline-analyze --help.", exitBadInput);

    const auto& options = *parsed.options;

    if (options.showHelp)
    {
        std::cout << quaverline::analyzeUsage();
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << quaverline::toolVersion ("quaverline-analyze");
        return 0;
    }

    // Every output path is checked before anything is read or written.
    std::optional<std::string> jsonPath, plotPath;

    if (! options.jsonFile.empty() && options.jsonFile != "-")
    {
        const auto checked = quaverline::checkOutputPath (options.jsonFile);

        if (! checked.path)
            return fail (checked.error, exitBadInput);

        jsonPath = checked.path;
    }

    if (! options.plotFile.empty())
    {
        const auto checked = quaverline::checkOutputPath (options.plotFile);

        if (! checked.path)
            return fail (checked.error, exitBadInput);

        plotPath = checked.path;
    }

    // No output is written over another, or over what is read.
    std::vector<quaverline::NamedFile> outputs, inputs { { "the recording", options.recording } };

    if (jsonPath)
        outputs.push_back ({ "--json", *jsonPath });

    if (plotPath)
        outputs.push_back ({ "--plot", *plotPath });

    if (! options.reference.empty())
        inputs.push_back ({ "--reference", options.reference });

    if (const auto overwrite = quaverline::findOverwrite (outputs, inputs); ! overwrite.empty())
        return fail (overwrite, exitBadInput);

    // The message manager and fonts, for the plot.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto recording = quaverline::openWavFile (options.recording);

    if (! recording.recording)
        return fail (recording.error, exitBadInput);

    auto& samples = *recording.recording;
    const auto survey = surveyLevelsOf (samples, options.recording);

    if (! survey.error.empty())
        return fail (survey.error, exitBadInput);

    if (options.search.channel && *options.search.channel >= samples.getNumChannels())
        return fail ("\"" + options.recording + "\" has no channel " + std::to_string (*options.search.channel + 1) +
                         " (it has " + std::to_string (samples.getNumChannels()) + ")",
                     exitBadInput);

    std::optional<quaverline::FoundPulses> theirs;

    if (! options.reference.empty())
    {
        auto reference = quaverline::openWavFile (options.reference);

        if (! reference.recording)
            return fail (reference.error, exitBadInput);

        const auto referenceSurvey = surveyLevelsOf (*reference.recording, options.reference);

        if (! referenceSurvey.error.empty())
            return fail (referenceSurvey.error, exitBadInput);

        theirs = quaverline::findPulses (*reference.recording, referenceSurvey.levels, {});

        if (theirs && ! theirs->readToEnd)
            return fail (cannotRead (options.reference), exitBadInput);

        if (! theirs || theirs->pulses.empty())
            return fail ("no clock pulses in the reference \"" + options.reference + "\"", exitNoPulses);
    }

    const auto found = quaverline::findPulses (samples, survey.levels, options.search);

    if (found && ! found->readToEnd)
        return fail (cannotRead (options.recording), exitBadInput);

    if (! found || found->pulses.size() < 2)
        return fail ("no clock pulses found in \"" + options.recording + "\" (" +
                         std::to_string (found ? found->pulses.size() : 0u) + " found; a clock needs two or more)",
                     exitNoPulses);

    const auto report =
        quaverline::measureClock (*found, samples.getSampleRate(), options.knowledge, theirs ? &*theirs : nullptr);
    const auto json = quaverline::jsonOf (report);

    // With the JSON on standard output, the summary goes to standard error.
    (options.jsonFile == "-" ? std::cerr : std::cout) << quaverline::summaryOf (report, options.recording);

    if (options.jsonFile == "-")
        std::cout << json;

    if (jsonPath)
    {
        quaverline::PendingOutputFile pending (*jsonPath);

        if (pending.temporaryPath().empty() ||
            ! juce::File (pending.temporaryPath()).replaceWithText (json, false, false, "\n") || ! pending.commit())
            return fail ("cannot write " + *jsonPath, exitNoPulses);
    }

    if (plotPath)
    {
        quaverline::PendingOutputFile pending (*plotPath);
        const auto title = "quaverline-analyze: " + juce::String (options.recording);

        if (pending.temporaryPath().empty() ||
            ! quaverline::writeAnalysisPlot (juce::File (pending.temporaryPath()), report, *found, title) ||
            ! pending.commit())
            return fail ("cannot write " + *plotPath, exitNoPulses);
    }

    return 0;
}
