/*
 * Turns quaverline-jack's command-line arguments into JackOptions, or into one message saying what
 * is wrong, and supplies the usage text. parseJackOptions reads the arguments in a single pass. It
 * sets the plain flags itself and hands value-taking options to the shared argument and
 * clock-option helpers. After the pass it checks how the options combine, in a fixed order, so
 * only the first conflict found is reported. Each check helper returns an empty string when it
 * passes, which lets the `if (error.empty())` chain run them one after another.
 */
#include "tools/jack/JackOptions.h"

#include "tools/common/ArgumentParsing.h"

namespace quaverline
{

namespace
{
// JACK's longest client name, without its terminating zero.
constexpr size_t maximumNameLength = 63;

// Any argument with a leading "-" counts as an option; rfind from position 0 only tests that
// prefix. This also ends the list of ports after --connect.
bool startsOption (const std::string& argument)
{
    return argument.rfind ("-", 0) == 0;
}

bool takesValue (const std::string& option)
{
    // Only the part before any "=" is compared, so "--name=x" is recognised as --name.
    const auto name = option.substr (0, option.find ('='));
    return name == "--connect" || name == "--name" || name == "--tempo" || name == "--meter" || name == "--input" ||
           name == "--clock-in" || name == "--ppqn" || name == "--run-in" || isClockOption (name);
}

std::string checkCalibration (const JackOptions& options)
{
    // Without --calibrate, a lone --input is an error; with neither option, the check passes.
    if (! options.calibrate)
        return options.calibrationInput.empty() ? std::string() : "--input is for --calibrate";

    // Calibration needs exactly one --connect port, the output the pulses leave through, and a
    // port named by --input.
    if (options.connections.size() != 1 || options.calibrationInput.empty())
        return "--calibrate takes --connect OUT (the output the pulses go to) and --input IN (where they come back)";

    if (options.master || options.play)
        return "--calibrate measures the latency and plays no clock: no --master or --play with it";

    return {};
}

std::string checkClockIn (const JackOptions& options)
{
    // Without --clock-in, any of its companion options is an error; a ppqn of 0 means --ppqn was
    // not given.
    if (options.clockIn.empty())
        return options.clockInPpqn != 0 || options.continueAfterStop || ! options.runIn.empty()
                   ? "--ppqn, --continue and --run-in are for --clock-in"
                   : std::string();

    // The loop walks pointers so the message can name the option by comparing addresses. An empty
    // --run-in passes, since a run line is optional.
    for (const auto* port : { &options.clockIn, &options.runIn })
        if (! port->empty() && port->find (':') == std::string::npos)
            return (port == &options.clockIn ? "--clock-in" : "--run-in") +
                   std::string (" takes a port as client:port, not \"") + *port + "\"";

    // clockInPpqn stays 0 unless --ppqn read a resolution from the list.
    if (options.clockInPpqn == 0)
        return "--clock-in needs the clock's resolution: --ppqn N";

    if (options.master || options.calibrate)
        return "--clock-in makes the clock coming in the master: no --master or --calibrate with it";

    return {};
}

std::string checkName (const std::string& name)
{
    // For example, a 64-character name is refused here, before jack_client_open ever sees it.
    if (name.empty() || name.size() > maximumNameLength)
        return "--name takes 1 to " + std::to_string (maximumNameLength) + " characters";

    if (name.find (':') != std::string::npos)
        return "--name cannot hold a colon: JACK puts one between a client's name and its ports";

    return {};
}
} // namespace

ParsedJackOptions parseJackOptions (const std::vector<std::string>& arguments)
{
    using arguments::parseNumber;
    using arguments::readValue;
    using arguments::takeValue;

    JackOptions options;
    std::string error;
    bool meterGiven = false;

    // Every branch may set error, and the condition is tested before each argument, so parsing
    // stops at the first problem.
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i)
    {
        auto option = arguments[i];

        // Help, version and preset listing are handled by helpers that need no value, so the rest
        // of the loop is skipped.
        if (arguments::takeHelpOrVersion (option, options.showHelp, options.showVersion) ||
            takeListPresets (option, options))
            continue;

        // These six options take no value. The conditional chain picks which bool to set, and
        // "--continue" falls through to continueAfterStop.
        if (option == "--master" || option == "--play" || option == "--calibrate" || option == "--continue" ||
            option == "--link" || option == "--link-publish")
        {
            (option == "--master"         ? options.master
             : option == "--play"         ? options.play
             : option == "--calibrate"    ? options.calibrate
             : option == "--link"         ? options.link
             : option == "--link-publish" ? options.linkPublish
                                          : options.continueAfterStop) = true;
            continue;
        }

        // Whatever is neither a flag nor a value-taking option is refused. A stray word such as
        // "foo" is called an argument rather than an option.
        if (! takesValue (option))
        {
            error = (startsOption (option) ? "unknown option \"" : "unknown argument \"") + option + "\"";
            break;
        }

        std::string value;

        // A false return stops the loop at once.
        if (! takeValue (arguments, i, option, value, error))
            break;

        if (option == "--connect")
        {
            // "--connect A B": the ports up to the next option.
            options.connections.push_back (value);

            // Example: "--connect a:1 b:2 --play" collects a:1 and b:2 and stops at --play. More
            // than two ports are refused after the loop.
            while (i + 1 < arguments.size() && ! startsOption (arguments[i + 1]))
                options.connections.push_back (arguments[++i]);
        }
        else if (option == "--input")
        {
            options.calibrationInput = value;
        }
        else if (option == "--clock-in" || option == "--run-in")
        {
            (option == "--clock-in" ? options.clockIn : options.runIn) = value;
        }
        else if (option == "--ppqn")
        {
            // The choice is an index into syncParameters::resolutions; what is stored is the
            // resolution itself, such as 24, not the index.
            if (const auto choice = readResolutionChoice (option, value, error))
                options.clockInPpqn = syncParameters::resolutions[size_t (*choice)];
        }
        else if (option == "--name")
        {
            options.clientName = value;
            // The name is stored even when it is invalid, but the error ends parsing, so these
            // options are never returned.
            error = checkName (value);
        }
        else if (option == "--tempo")
        {
            // When readValue yields nothing, value_or stores 0.0.
            options.bpm = readValue (option, value, lowestTempo, highestTempo, parseNumber, error).value_or (0.0);
        }
        else if (option == "--meter")
        {
            // This is set before parsing, so it records that --meter was written at all; the later
            // check that a follower cannot set a meter depends on it.
            meterGiven = true;

            if (const auto meter = parseMeter (value))
                options.meter = *meter;
            else
                error = "--meter takes " + std::string (meterRule) + ", not \"" + value + "\"";
        }
        else
        {
            // Only the shared clock options remain here, since takesValue admitted them through
            // isClockOption.
            readClockOption (option, value, options, error);
        }
    }

    // The checks after the loop run only while error is empty, so the first conflict wins. For
    // example, "--link --calibrate" reports the --link message, not checkCalibration's complaint
    // about missing ports.
    if (error.empty())
        error = finishClockOptions (options);

    if (error.empty() && options.link && (options.calibrate || ! options.clockIn.empty() || options.linkPublish))
        error = "--link follows the Link session: no --clock-in, --calibrate or --link-publish with it";

    if (error.empty() && options.linkPublish && ! options.master && options.clockIn.empty())
        error = "--link-publish shares the timebase master's time: with --master or --clock-in";

    // --meter is accepted with --master, --clock-in or --link, since each of these lays out bars
    // itself.
    if (error.empty() && meterGiven && ! options.master && options.clockIn.empty() && ! options.link)
        error = "--meter is for --master: a follower takes the meter from the transport's master";

    if (error.empty())
        error = checkClockIn (options);

    if (error.empty() && options.connections.size() > 2)
        error = "--connect takes one or two ports: clock_left's, then clock_right's";

    if (error.empty())
        error = checkCalibration (options);

    // An empty port fails too, because it holds no colon.
    for (const auto& port : options.connections)
        if (error.empty() && (port.empty() || port.find (':') == std::string::npos))
            error = "--connect takes ports as client:port, not \"" + port + "\"";

    // This is reached only when calibrating, after checkCalibration has already made sure an input
    // port was given.
    if (error.empty() && options.calibrate && options.calibrationInput.find (':') == std::string::npos)
        error = "--input takes a port as client:port, not \"" + options.calibrationInput + "\"";

    // On failure the options are nullopt and error holds the message; on success error is empty.
    if (! error.empty())
        return { std::nullopt, error };

    return { options, {} };
}

std::string jackUsage()
{
    // Adding the literals to syncOptionsUsage()'s std::string makes the whole text one
    // std::string.
    return "Usage: quaverline-jack [options]\n"
           "Writes Quaverline's clock to two JACK output ports, clock_left and clock_right, following\n"
           "JACK's transport (or, with --master, driving it).\n"
           "\n"
           "  --connect PORT [PORT]  connect clock_left (then clock_right) to these ports, for example\n"
           "                         system:playback_3 system:playback_4\n"
           "  --name NAME            the JACK client's name (default quaverline)\n"
           "  --tempo BPM            with --master, beats per minute (default 120); when following a\n"
           "                         transport that gives no bar and beat, its quarter notes per minute\n"
           "  --master               be JACK's timebase master, with --tempo and --meter\n"
           "  --meter N/D            the master's meter (default 4/4)\n"
           "  --play                 start the transport at once\n"
           "  --calibrate            measure the output latency instead: send pulses to --connect OUT and\n"
           "                         record them from --input IN, with a cable looped from OUT to IN\n"
           "  --input PORT           with --calibrate, the port the pulses come back on, for example\n"
           "                         system:capture_1\n"
           "  --link                 follow the Ableton Link session on the network: its tempo, its beat\n"
           "                         with --meter's bar as the quantum, and its start and stop; with\n"
           "                         --master, JACK's transport follows it too\n"
           "  --link-publish         as timebase master (--master or --clock-in), share JACK's tempo,\n"
           "                         bar, beat and start and stop into the Link session\n"
           "  --clock-in PORT        follow a hardware clock coming in on PORT (with --ppqn N, its\n"
           "                         resolution) as JACK's timebase master, in --meter's bars\n"
           "  --ppqn N               the resolution of the clock coming in: 1, 2, 4, 8, 12, 24, 48 or 96\n"
           "  --continue             with --clock-in, after a stop start where it stopped, not from the\n"
           "                         song's start\n"
           "  --run-in PORT          with --clock-in, a run line (high while the device runs) on PORT\n"
           "                         starts and stops the transport\n"
           "  --time-signature SIG   the bar: \" 8/8\"-style, 2/8 to 257/8, or an index 0 to 255 (default\n"
           "                         8/8); with Quaverline Sync 3/8 to 32/8, instead of the transport's bar\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Any of these writes Quaverline Sync's clock instead:\n" +
           syncOptionsUsage() +
           "\n"
           "On a terminal: space starts and stops the transport, t taps the tempo (with --master),\n"
           "q quits.\n";
}

} // namespace quaverline
