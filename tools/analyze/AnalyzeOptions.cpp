/*
 * Turns the command-line arguments into AnalyzeOptions, or into the first error met, and supplies
 * the usage text. Arguments are read left to right: the help and version flags, one bare recording
 * path, and options whose values come from takeValue and are checked by the shared readers.
 * Parsing stops at the first error, and a missing recording is an error unless help or version was
 * asked for.
 */
#include "tools/analyze/AnalyzeOptions.h"

#include "tools/common/ArgumentParsing.h"
#include "tools/common/ClockOptions.h"

namespace quaverline
{

std::string analyzeUsage()
{
    // Lists every option that the parser below accepts, with its range, so the two must be changed
    // together.
    return "Usage: quaverline-analyze RECORDING.wav [options]\n"
           "Finds the clock pulses in a recording and reports what a device on that cable receives.\n"
           "\n"
           "  --channel N            the channel to read, from 1 (default: the one with the strongest pulses)\n"
           "  --polarity positive|negative  (default: found by itself)\n"
           "  --tempo BPM            the tempo the clock should have: fits the resolution, gives the drift\n"
           "  --ppqn N               the clock's resolution (1, 2, 4, 8, 12, 24, 48 or 96): gives the tempo\n"
           "  --swing PCT            the clock's swing, 50 (straight) to 75, when known (else found by itself)\n"
           "  --swing-unit 8|16      the unit that swings (with --ppqn: the pulses in a pair)\n"
           "  --reference FILE.wav   the clock as sent (for example quaverline-render's file): the latency\n"
           "  --json FILE            the figures as JSON; - for standard output\n"
           "  --plot FILE.png        timing errors, the spacing's histogram and the first pulse\n"
           "  --help                 show this text\n"
           "  --version              show the version\n";
}

ParsedAnalyzeOptions parseAnalyzeOptions (const std::vector<std::string>& arguments)
{
    using arguments::parseInteger;
    using arguments::parseNumber;
    using arguments::readValue;

    AnalyzeOptions options;
    std::string error;

    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i)
    {
        auto option = arguments[i];

        if (arguments::takeHelpOrVersion (option, options.showHelp, options.showVersion))
            continue;

        if (option.rfind ("--", 0) != 0)
        {
            // A second bare argument is reported with both names, so the user sees which arguments
            // were taken as recordings.
            if (! options.recording.empty())
                error = "one recording at a time: \"" + options.recording + "\" and \"" + option + "\"";

            options.recording = option;
            continue;
        }

        std::string value;

        if (! arguments::takeValue (arguments, i, option, value, error))
            break;

        if (option == "--channel")
        {
            // The channel is given from 1 to 64 but stored from 0, so --channel 2 is kept as 1.
            if (const auto channel = readValue (option, value, 1, 64, parseInteger, error))
                options.search.channel = *channel - 1;
        }
        else if (option == "--polarity")
        {
            if (value == "positive" || value == "negative")
                options.search.polarity = value == "positive" ? Polarity::positive : Polarity::negative;
            else
                error = "--polarity takes positive|negative, not \"" + value + "\"";
        }
        else if (option == "--tempo")
        {
            options.knowledge.tempoBpm = readValue (option, value, lowestTempo, highestTempo, parseNumber, error);
        }
        else if (option == "--ppqn")
        {
            if (const auto choice = readResolutionChoice (option, value, error))
                options.knowledge.ppqn = syncParameters::resolutions[size_t (*choice)];
        }
        else if (option == "--swing")
        {
            // 50% is straight, and 75% is the most swing accepted.
            options.knowledge.swingPercent = readValue (option, value, 50.0, 75.0, parseNumber, error);
        }
        else if (option == "--swing-unit")
        {
            if (value == "8" || value == "16")
                options.knowledge.swingUnit = value == "8" ? 8 : 16;
            else
                error = "--swing-unit takes 8|16, not \"" + value + "\"";
        }
        else if (option == "--reference" || option == "--json" || option == "--plot")
        {
            // "-" is standard output, for --json.
            if (option != "--json" || value != "-")
                arguments::checkFileName (option, value, error);

            (option == "--reference" ? options.reference
             : option == "--json"    ? options.jsonFile
                                     : options.plotFile) = value;
        }
        else
        {
            // Any other word starting with -- is rejected rather than ignored, so a misspelt
            // option stops the run.
            error = "unknown option \"" + option + "\"";
        }
    }

    // With --help or --version no recording is needed, because main prints the text and exits
    // before it reads anything.
    if (error.empty() && ! options.showHelp && ! options.showVersion && options.recording.empty())
        error = "name the recording to analyze";

    // On an error the options are dropped entirely, so callers get either options or a message,
    // never both.
    if (! error.empty())
        return { std::nullopt, error };

    return { options, {} };
}

} // namespace quaverline
