/*
 * Turns the render tool's command-line arguments into RenderOptions and works out how many samples
 * to render from them. parseRenderOptions reads the arguments once, in order. Shared helpers take
 * help, version, preset listing, the clock options and the host time signature, and the loop stops
 * at the first error. The finished options are then checked as a whole, and on any error the
 * caller gets only the message, never partial options. quarterNotesPerBar and lengthInSamples read
 * finished options, and the parser itself calls lengthInSamples to keep the length between one
 * sample and an hour.
 */
#include "tools/render/RenderOptions.h"

#include "engine/MusicalTime.h"
#include "engine/TimeSignature.h"
#include "tools/common/ArgumentParsing.h"

#include <cmath>

namespace quaverline
{

namespace
{
using arguments::parseInteger;
using arguments::parseNumber;
using arguments::readValue;

// Caps --seconds directly, and also the length that --bars works out to, which is checked after
// parsing.
constexpr double maximumSeconds = 3600.0;

/** Reads the simulated host's time signature; false if the option is another. */
bool readHostTimeSignature (const std::string& option,
                            const std::string& value,
                            RenderOptions& options,
                            std::string& error)
{
    if (option == "--host-time-signature")
    {
        const auto meter = parseMeter (value);

        if (! meter)
        {
            error = "--host-time-signature takes " + std::string (meterRule) + ", not \"" + value + "\"";
            // Returns true even when the meter did not parse, so the caller counts the option as
            // taken and the loop ends on this message instead of reporting an unknown option.
            return true;
        }

        options.hostMeter = *meter;
        // Also writes 0 into the Sync values' bar entry, replacing whatever an earlier argument
        // put there.
        options.syncValues()[syncParameters::bar] = 0.0f;
        return true;
    }

    return false;
}
} // namespace

double quarterNotesPerBar (const RenderOptions& options)
{
    // The host's meter decides the bar only when Quaverline Sync is selected and no
    // --time-signature was given; in every other case the time signature index does.
    if (options.sync && ! options.timeSignatureGiven)
        return musicalTime::quarterNotesPerBar (options.hostMeter.numerator, options.hostMeter.denominator);

    return timeSignature::quarterNotesPerBar (options.timeSignatureIndex);
}

int64_t lengthInSamples (const RenderOptions& options)
{
    // A given --seconds wins. Otherwise the length is the --bars count (2 if absent) times the
    // bar's quarter notes, converted to seconds at the tempo.
    double seconds = options.seconds.value_or (0.0);

    if (! options.seconds)
        seconds = musicalTime::secondsFor (options.bars.value_or (2.0) * quarterNotesPerBar (options), options.bpm);

    // Rounds to the nearest sample, so 1.5 s at 48000 Hz gives 72000 samples.
    return static_cast<int64_t> (std::llround (seconds * options.sampleRate));
}

std::string renderUsage()
{
    return "Usage: quaverline-render [options]\n"
           "Renders Quaverline's clock signal for a simulated transport into a WAV file.\n"
           "\n"
           "  --tempo BPM            quarter notes per minute (default 120)\n"
           "  --sample-rate HZ       (default 48000)\n"
           "  --start QN             transport position at the first sample, in quarter notes (default 0)\n"
           "  --seconds S            length in seconds, or\n"
           "  --bars N               length in bars of the time signature (default 2 bars)\n"
           "  --time-signature SIG   \" 8/8\"-style, 2/8 to 257/8, or an index 0 to 255 (default 8/8)\n"
           "  --block-size N         samples per processBlock call (default 512)\n"
           "  --channels N           output channels, all carrying the same clock (default 2)\n"
           "  --bit-depth N          16, 24 or 32 (32-bit float, the default)\n"
           "  --output FILE.wav      (default quaverline-clock.wav)\n"
           "  --plot FILE.png        draw the first pulses with their sample numbers\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Any of these renders Quaverline Sync instead (left and right outputs):\n" +
           syncOptionsUsage() +
           "                         (a number after --start is still the transport position)\n"
           "  --host-time-signature N/D  what the simulated host reports (default 4/4); the bar, unless\n"
           "                         --time-signature sets one (3/8 to 32/8 with Quaverline Sync)\n";
}

ParsedRenderOptions parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    std::string error;

    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i)
    {
        auto option = arguments[i];
        // Records whether this is a "--" option before takeValue can change anything, so a failure
        // below can tell the two cases apart.
        const bool isLong = option.rfind ("--", 0) == 0;

        if (arguments::takeHelpOrVersion (option, options.showHelp, options.showVersion) ||
            takeListPresets (option, options))
            continue;

        std::string value;

        // On failure, only an argument without "--" gets its message here. For a long option, the
        // loop stops with whatever error takeValue left.
        if (! arguments::takeValue (arguments, i, option, value, error))
        {
            if (! isLong)
                error = "unknown argument \"" + option + "\"";

            break;
        }

        // Each readValue checks its range and sets error on failure. The value_or(0) then stored
        // is never used, because an error discards the options.
        if (option == "--tempo")
            options.bpm = readValue (option, value, lowestTempo, highestTempo, parseNumber, error).value_or (0.0);
        else if (option == "--sample-rate")
            options.sampleRate = readValue (option, value, 8000.0, 768000.0, parseNumber, error).value_or (0.0);
        else if (option == "--start" && parseNumber (value))
            options.startPosition = readValue (option, value, -1.0e6, 1.0e6, parseNumber, error).value_or (0.0);
        else if (option == "--seconds")
            options.seconds = readValue (option, value, 0.0, maximumSeconds, parseNumber, error);
        else if (option == "--bars")
            options.bars = readValue (option, value, 0.0, 10000.0, parseNumber, error);
        else if (option == "--block-size")
            options.blockSize = readValue (option, value, 1, 65536, parseInteger, error).value_or (0);
        else if (option == "--channels")
            options.numChannels = readValue (option, value, 1, 64, parseInteger, error).value_or (0);
        else if (option == "--output" || option == "--plot")
            (option == "--output" ? options.outputFile : options.plotFile) =
                arguments::checkFileName (option, value, error) ? value : "";
        else if (option == "--bit-depth")
        {
            // Checked against the three allowed values, not a range, so 20 is rejected just as 8
            // is.
            options.bitDepth = parseInteger (value).value_or (0);

            if (options.bitDepth != 16 && options.bitDepth != 24 && options.bitDepth != 32)
                error = "--bit-depth takes 16, 24 or 32, not \"" + value + "\"";
        }
        else if (readClockOption (option, value, options, error, " or a position in quarter notes") ||
                 readHostTimeSignature (option, value, options, error))
        {
        }
        else
        {
            // Reached only when neither the options above nor the two shared readers recognised
            // the option.
            error = "unknown option \"" + option + "\"";
        }
    }

    // Runs only after every argument has been read, so it sees the clock options together.
    if (error.empty())
        error = finishClockOptions (options);

    if (error.empty() && options.seconds && options.bars)
        error = "give either --seconds or --bars, not both";

    if (error.empty() && options.outputFile.empty())
        error = "--output needs a file name";

    // At 48000 Hz the limit is 172,800,000 samples. Because lengthInSamples is used, a long --bars
    // count is caught here too.
    if (error.empty() && lengthInSamples (options) > static_cast<int64_t> (maximumSeconds * options.sampleRate))
        error = "that is longer than an hour; render less";

    // Catches --seconds 0 or --bars 0, which both round to no samples.
    if (error.empty() && lengthInSamples (options) < 1)
        error = "that is shorter than one sample; render more";

    if (! error.empty())
        return { std::nullopt, error };

    return { options, {} };
}

} // namespace quaverline
