#pragma once

#include "tools/common/ClockOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace quaverline
{

/** What quaverline-jack is asked to do: the clock, the client, and whether it
    follows JACK's transport or drives it.
*/
struct JackOptions : ClockOptions
{
    std::string clientName = "quaverline";

    /** The ports clock_left, then clock_right, are connected to. */
    std::vector<std::string> connections;

    /** Timebase master with its own tempo and meter. */
    bool master = false;

    /** Starts the transport once the client is running. */
    bool play = false;

    /** --calibrate: measures the latency from the port connected to, back
        through calibrationInput, instead of running the clock.
    */
    bool calibrate = false;
    std::string calibrationInput;

    /** --clock-in: the port a hardware clock of clockInPpqn comes in on, which
        makes this client JACK's timebase master from it; after a stop, the
        transport starts again from the song's start, or where it stopped
        with continueAfterStop.
    */
    std::string clockIn;
    int clockInPpqn = 0;
    bool continueAfterStop = false;

    /** --link: the clock follows a Link session (its tempo, beat, bar and
        start and stop) instead of JACK's transport.
    */
    bool link = false;

    /** --link-publish: as timebase master (--master or --clock-in), shares
        JACK's tempo, bar and beat and its start and stop into the Link session.
    */
    bool linkPublish = false;

    /** --run-in: a run line (high while the device runs) that starts and
        stops the transport instead of the clock's own starts and stops.
    */
    std::string runIn;

    /** Beats per minute, a beat being the meter's; when following a transport
        that gives only its frame, quarter notes per minute.
    */
    double bpm = 120.0;
    Meter meter;

    bool showHelp = false;
    bool showVersion = false;
};

/** Either the options or a message that says what is wrong with the arguments. */
struct ParsedJackOptions
{
    std::optional<JackOptions> options;
    std::string error;
};

ParsedJackOptions parseJackOptions (const std::vector<std::string>& arguments);

/** The usage text printed by --help and after an argument error. */
std::string jackUsage();

} // namespace quaverline
