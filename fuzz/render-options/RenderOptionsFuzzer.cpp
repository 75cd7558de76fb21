// The tools' argument parsers under any command line: quaverline-render's
// and quaverline-jack's answer with options or a message, and the options
// quaverline-render accepts render at least one sample and at most an hour.

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSeeds.h"
#include "tools/jack/JackOptions.h"
#include "tools/render/RenderOptions.h"

namespace
{
using quaverline::fuzz::FuzzInput;
using quaverline::fuzz::FuzzOutput;

// Writes each argument in turn with putString, giving seed bytes that hold a whole command line in
// order.
std::vector<uint8_t> commandLine (const std::vector<std::string>& arguments)
{
    FuzzOutput out;

    for (const auto& argument : arguments)
        out.putString (argument);

    return out.data;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    quaverline::fuzz::writeSeedsIfAsked (
        *argc,
        *argv,
        {
            commandLine ({ "--tempo", "97", "--time-signature", "7/8", "--start", "0.25" }),
            commandLine (
                { "--sample-rate=44100", "--bars", "3", "--block-size", "64", "--channels", "8", "--bit-depth", "24" }),
            commandLine ({ "--seconds", "2.5", "--output", "a.wav", "--plot", "a.png" }),
            commandLine ({ "--time-signature", " 8/8", "--help" }),
            commandLine (
                { "--preset", "2 devices: 24 + 2 PPQN", "--swing", "58", "--swing-unit", "8", "--bar-every", "4" }),
            commandLine ({ "--calibrate", "--connect", "system:playback_1", "--input", "system:capture_1" }),
            commandLine (
                { "--clock-in", "system:capture_1", "--ppqn", "24", "--run-in", "system:capture_2", "--continue" }),
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzInput input (data, size);
    std::vector<std::string> arguments;

    // At most 32 arguments of up to 64 each are read; an input that runs out ends the list early,
    // so an empty input gives an empty command line.
    while (! input.isEmpty() && arguments.size() < 32)
        arguments.push_back (input.takeString (64));

    const auto parsed = quaverline::parseRenderOptions (arguments);

    // Exactly one of options and an error message must come back: both, or neither, stops the run.
    if (parsed.options.has_value() == ! parsed.error.empty())
        __builtin_trap();

    if (parsed.options)
    {
        const auto length = quaverline::lengthInSamples (*parsed.options);

        // The bound scales with the parsed rate: at 48000 samples a second an hour is 3600 × 48000
        // = 172,800,000 samples, so anything above that, or below one, stops the run.
        if (length < 1 || length > static_cast<int64_t> (3600.0 * parsed.options->sampleRate))
            __builtin_trap();
    }

    // The JACK tool's parser is held to the same rule of options or a message, never both or
    // neither.
    if (const auto jack = quaverline::parseJackOptions (arguments); jack.options.has_value() == ! jack.error.empty())
        __builtin_trap();

    // Every argument, not only those after --time-signature, goes through parseTimeSignature; any
    // index it returns must lie within 0 to 255.
    for (const auto& argument : arguments)
        if (const auto index = quaverline::parseTimeSignature (argument); index && (*index < 0 || *index > 255))
            __builtin_trap();

    return 0;
}
