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
using quaverline::AnalyzeOptions;
using quaverline::FoundPulses;

constexpr int exitNoPulses = 1;
constexpr int exitBadInput = 2;

/** Why a stage stopped the program: the message and the exit status. */
struct Failure
{
    std::string message;
    int status = exitBadInput;
};

int fail (const Failure& failure)
{
    std::cerr << "quaverline-analyze: " << failure.message << std::endl;
    return failure.status;
}

std::string cannotRead (const std::string& path)
{
    return "\"" + path + "\" could not be read to its end";
}

/** Where the report goes besides the terminal. */
struct OutputPaths
{
    std::optional<std::string> json, plot;
};

/** Every output path is checked before anything is read or written, and no
    output is written over another, or over what is read.
*/
std::optional<Failure> checkOutputs (const AnalyzeOptions& options, OutputPaths& paths)
{
    for (const auto& [file, path] :
         { std::pair { &options.jsonFile, &paths.json }, std::pair { &options.plotFile, &paths.plot } })
    {
        // "-" as the JSON file is standard output.
        if (file->empty() || (file == &options.jsonFile && *file == "-"))
            continue;

        const auto checked = quaverline::checkOutputPath (*file);

        if (! checked.path)
            return Failure { checked.error };

        *path = checked.path;
    }

    std::vector<quaverline::NamedFile> outputs, inputs { { "the recording", options.recording } };

    if (paths.json)
        outputs.push_back ({ "--json", *paths.json });

    if (paths.plot)
        outputs.push_back ({ "--plot", *paths.plot });

    if (! options.reference.empty())
        inputs.push_back ({ "--reference", options.reference });

    if (const auto overwrite = quaverline::findOverwrite (outputs, inputs); ! overwrite.empty())
        return Failure { overwrite };

    return std::nullopt;
}

/** The first pass over a recording: its levels, unless it cannot hold a clock. */
std::optional<Failure> surveyLevelsOf (quaverline::RecordingSource& recording,
                                       const std::string& path,
                                       quaverline::RecordingLevels& levels)
{
    levels = quaverline::surveyLevels (recording);

    if (! levels.readToEnd)
        return Failure { cannotRead (path) };

    if (levels.loudest == 0.0f)
        return Failure { "\"" + path + "\" is silent" };

    return std::nullopt;
}

/** The reference's pulses, when there is a reference. */
std::optional<Failure> findReferencePulses (const AnalyzeOptions& options, std::optional<FoundPulses>& theirs)
{
    if (options.reference.empty())
        return std::nullopt;

    auto reference = quaverline::openWavFile (options.reference);
    quaverline::RecordingLevels levels;

    if (! reference.recording)
        return Failure { reference.error };

    if (auto failure = surveyLevelsOf (*reference.recording, options.reference, levels))
        return failure;

    theirs = quaverline::findPulses (*reference.recording, levels, {});

    if (theirs && ! theirs->readToEnd)
        return Failure { cannotRead (options.reference) };

    if (! theirs || theirs->pulses.empty())
        return Failure { "no clock pulses in the reference \"" + options.reference + "\"", exitNoPulses };

    return std::nullopt;
}

/** The JSON file and the plot, each written beside its target and renamed into place. */
std::optional<Failure> writeOutputs (const AnalyzeOptions& options,
                                     const OutputPaths& paths,
                                     const quaverline::ClockReport& report,
                                     const FoundPulses& found)
{
    if (paths.json)
    {
        quaverline::PendingOutputFile pending (*paths.json);
        const auto json = quaverline::jsonOf (report);

        if (pending.temporaryPath().empty() ||
            ! juce::File (pending.temporaryPath()).replaceWithText (json, false, false, "\n") || ! pending.commit())
            return Failure { "cannot write " + *paths.json, exitNoPulses };
    }

    if (paths.plot)
    {
        quaverline::PendingOutputFile pending (*paths.plot);
        const auto title = "quaverline-analyze: " + juce::String (options.recording);

        if (pending.temporaryPath().empty() ||
            ! quaverline::writeAnalysisPlot (juce::File (pending.temporaryPath()), report, found, title) ||
            ! pending.commit())
            return Failure { "cannot write " + *paths.plot, exitNoPulses };
    }

    return std::nullopt;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto parsed = quaverline::parseAnalyzeOptions ({ argv + 1, argv + argc });

    if (! parsed.options)
        return fail ({ parsed.error + "\nTry quaverline-analyze --help." });

    const auto& options = *parsed.options;

    if (options.showHelp || options.showVersion)
    {
        std::cout << (options.showHelp ? quaverline::analyzeUsage() : quaverline::toolVersion ("quaverline-analyze"));
        return 0;
    }

    OutputPaths paths;

    if (const auto failure = checkOutputs (options, paths))
        return fail (*failure);

    // The message manager and fonts, for the plot.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto recording = quaverline::openWavFile (options.recording);
    quaverline::RecordingLevels levels;

    if (! recording.recording)
        return fail ({ recording.error });

    auto& samples = *recording.recording;

    if (const auto failure = surveyLevelsOf (samples, options.recording, levels))
        return fail (*failure);

    if (options.search.channel && *options.search.channel >= samples.getNumChannels())
        return fail ({ "\"" + options.recording + "\" has no channel " + std::to_string (*options.search.channel + 1) +
                       " (it has " + std::to_string (samples.getNumChannels()) + ")" });

    std::optional<FoundPulses> theirs;

    if (const auto failure = findReferencePulses (options, theirs))
        return fail (*failure);

    const auto found = quaverline::findPulses (samples, levels, options.search);

    if (found && ! found->readToEnd)
        return fail ({ cannotRead (options.recording) });

    if (! found || found->pulses.size() < 2)
        return fail ({ "no clock pulses found in \"" + options.recording + "\" (" +
                           std::to_string (found ? found->pulses.size() : 0u) + " found; a clock needs two or more)",
                       exitNoPulses });

    const auto report =
        quaverline::measureClock (*found, samples.getSampleRate(), options.knowledge, theirs ? &*theirs : nullptr);

    // With the JSON on standard output, the summary goes to standard error.
    (options.jsonFile == "-" ? std::cerr : std::cout) << quaverline::summaryOf (report, options.recording);

    if (options.jsonFile == "-")
        std::cout << quaverline::jsonOf (report);

    if (const auto failure = writeOutputs (options, paths, report, *found))
        return fail (*failure);

    return 0;
}
