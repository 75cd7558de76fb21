// quaverline-jack: Quaverline's clock on two JACK output ports, following
// JACK's transport or, with --master, driving it.

#include "tools/common/ToolVersion.h"
#include "tools/jack/ClockClient.h"
#include "tools/jack/LatencyCalibration.h"
#include "tools/jack/TapTempo.h"
#include "tools/jack/Terminal.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

namespace
{
// A volatile sig_atomic_t is the type a signal handler may write; the main loop polls it.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int)
{
    // The handler only sets the flag; the loop sees it within one 100 ms key wait.
    stopRequested = 1;
}

std::string describe (const quaverline::JackOptions& options)
{
    const auto& name = options.clientName;
    std::string text = std::string (options.sync ? "Quaverline Sync's clock" : "Quaverline's clock") + " on " + name +
                       ":clock_left and " + name + ":clock_right, ";

    // Link is checked first, then a clock input, then master, so Link wins over a clock input and
    // a clock input over a bare --master.
    if (options.link)
        return text + "following the Link session" + (options.master ? ", as JACK's timebase master" : "");

    if (! options.clockIn.empty())
        return text + "timebase master from the " + std::to_string (options.clockInPpqn) + " PPQN clock on " +
               options.clockIn;

    if (! options.master)
        return text + "following JACK's transport";

    char tempo[64];
    // snprintf truncates to the buffer rather than writing past it.
    std::snprintf (tempo,
                   sizeof (tempo),
                   "timebase master at %.1f bpm in %d/%d",
                   options.bpm,
                   options.meter.numerator,
                   options.meter.denominator);
    return text + tempo;
}

std::string statusLine (const quaverline::ClockClient::Status& status, int pulsesPerQuarterNote)
{
    char line[128];
    std::snprintf (line,
                   sizeof (line),
                   "%s \u00b7 %.1f bpm \u00b7 %d:%d \u00b7 %d PPQN",
                   status.rolling ? "rolling" : "stopped",
                   status.bpm,
                   status.bar,
                   status.beat,
                   pulsesPerQuarterNote);
    return line;
}

/** --calibrate: the latency measured and reported; 1 when no pulse came back. */
int calibrate (const quaverline::JackOptions& options)
{
    using namespace quaverline;

    std::cout << "quaverline-jack: sending " << CalibrationPulses::count << " pulses to " << options.connections.front()
              << " and listening on " << options.calibrationInput << std::endl;
    std::string error;
    auto calibration = LatencyCalibration::open (options, error);
    // When open fails, run() is not called and error keeps open's message.
    const auto measurement = calibration != nullptr ? calibration->run (error) : std::nullopt;
    calibration.reset(); // closing the client takes its connections with it

    if (! measurement)
    {
        std::cerr << "quaverline-jack: " << error << "\n";
        return 1;
    }

    const auto report = describe (*measurement, options.calibrationInput);
    (measurement->roundTrip ? std::cout : std::cerr) << (measurement->roundTrip ? "" : "quaverline-jack: ") << report;
    return measurement->roundTrip ? 0 : 1;
}

std::string linkStatusLine (const quaverline::LinkTimeline::Status& status)
{
    char line[128];
    std::snprintf (line,
                   sizeof (line),
                   "Link \u00b7 %zu %s \u00b7 %.1f bpm \u00b7 beat %.2f in the bar \u00b7 %s",
                   status.peers,
                   status.peers == 1 ? "peer" : "peers",
                   status.bpm,
                   status.phase + 1.0,
                   status.playing ? "playing" : "stopped");
    return line;
}

int run (const std::vector<std::string>& arguments)
{
    using namespace quaverline;

    const auto parsed = parseJackOptions (arguments);

    if (! parsed.options)
    {
        std::cerr << "quaverline-jack: " << parsed.error << "\n(quaverline-jack --help lists the options)\n";
        // Exit codes: 2 for bad options, 1 for runtime failures, 0 otherwise.
        return 2;
    }

    const auto& options = *parsed.options;

    // Help, version and the preset list each print and return before any JACK client opens.
    if (options.showHelp)
    {
        std::cout << jackUsage();
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << toolVersion ("quaverline-jack");
        return 0;
    }

    if (options.listPresets)
    {
        std::cout << presetList();
        return 0;
    }

    if (options.calibrate)
        return calibrate (options);

    std::string error;
    auto client = ClockClient::open (options, error);

    // An empty string from start() means the clock is running.
    if (client != nullptr)
        error = client->start();

    if (! error.empty())
    {
        client.reset(); // closing the client takes any connection made with it
        std::cerr << "quaverline-jack: " << error << "\n";
        return 1;
    }

    std::cout << "quaverline-jack: " << describe (options) << std::endl;

    // The handlers go in only once the client runs, so an interrupt before then ends the process
    // the default way.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    Terminal terminal;

    // The key hint lists t only for a master, the only case where a tap can set the tempo.
    if (terminal.takesKeys())
        std::cout << (options.master ? "Keys: space starts and stops, t taps the tempo, q quits"
                                     : "Keys: space starts and stops, q quits")
                  << std::endl;

    TapTempo taps;
    // Taps are timed on the steady clock, in seconds since here, so wall-clock changes do not skew
    // them.
    const auto started = std::chrono::steady_clock::now();

    while (stopRequested == 0)
    {
        // A server shutdown is noticed once a pass, so up to one key wait late.
        if (const auto reason = client->shutdownReason())
        {
            // Ends the status line first so the message starts on a line of its own.
            terminal.endStatus();
            std::cerr << "quaverline-jack: the JACK server shut the client down (" << *reason
                      << "); the clock has stopped\n";
            return 1;
        }

        // Ten status lines a second at most.
        const auto key = terminal.waitForKey (100);

        if (key == 'q')
            break;

        if (key == ' ')
            client->toggleTransport();

        if (key == 't' && client->getMaster() != nullptr)
        {
            const std::chrono::duration<double> now = std::chrono::steady_clock::now() - started;

            // A tap that yields no tempo leaves the current one in place.
            if (const auto tempo = taps.tap (now.count()))
                client->getMaster()->setTempo (*tempo);
        }

        // With Link the session's status is shown instead of the client's transport.
        terminal.showStatus (client->getLink() != nullptr
                                 ? linkStatusLine (client->getLink()->status())
                                 : statusLine (client->status(), client->pulsesPerQuarterNote()));
    }

    // Reached on q or a signal; returning destroys the client, which closes it.
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        // argv + 1 skips the program's own name.
        return run (std::vector<std::string> (argv + 1, argv + argc));
    }
    catch (const std::exception& failure)
    {
        // Any exception from parsing, opening or the loop ends the tool with exit code 1.
        std::cerr << "quaverline-jack: " << failure.what() << "\n";
        return 1;
    }
}
