// quaverline-render: hosts the real plug-in processor with a simulated
// transport and writes its clock signal to a WAV file.

#include "engine/MusicalTime.h"
#include "engine/TimeSignature.h"
#include "plugin/PluginFactory.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ToolVersion.h"
#include "tools/pulses/ClockSignalAnalysis.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SimulatedTransport.h"
#include "tools/render/SyncRendering.h"
#include "tools/render/WaveformPlot.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <iomanip>
#include <iostream>

namespace
{
// Bad arguments and unusable output paths exit with 2; failures after that exit with 1.
constexpr int exitFailure = 1;
constexpr int exitBadArguments = 2;

using quaverline::RenderOptions;

int fail (const juce::String& message, int status = exitFailure)
{
    std::cerr << "quaverline-render: " << message << std::endl;
    return status;
}

bool setOutputChannels (juce::AudioProcessor& processor, int numChannels)
{
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    // A layout the processor accepts is still refused if it ends up with a different number of
    // output channels.
    return processor.setBusesLayout (layout) && processor.getTotalNumOutputChannels() == numChannels;
}

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, const RenderOptions& options)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return nullptr;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), options.sampleRate, static_cast<unsigned int> (options.numChannels), options.bitDepth, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns the stream now

    return writer;
}

void printSummary (const RenderOptions& options,
                   const juce::File& file,
                   int64_t numSamples,
                   const std::vector<int64_t>& pulseStarts,
                   const quaverline::SyncRendering* sync)
{
    const auto spacing = quaverline::measurePulseSpacing (pulseStarts);
    // Without Sync, ppqn equals ticksPerQuarterNote, so the expected spacing reduces to
    // samplesPerTick.
    const int ppqn = sync != nullptr ? sync->pulsesPerQuarterNote() : quaverline::musicalTime::ticksPerQuarterNote;
    const double expectedSpacing = quaverline::musicalTime::samplesPerTick (options.bpm, options.sampleRate) *
                                   quaverline::musicalTime::ticksPerQuarterNote / ppqn;

    std::cout << std::fixed << std::setprecision (3);

    if (sync != nullptr)
        std::cout << "Quaverline Sync clock: " << options.bpm << " bpm, " << sync->describe();
    else
        std::cout << "Quaverline clock: " << options.bpm << " bpm, time signature "
                  << quaverline::timeSignature::label (options.timeSignatureIndex) << " (index "
                  << options.timeSignatureIndex << ")";

    // Precision 0 applies from the sample rate on and stays in force until the spacing switches to
    // 2.
    std::cout << ", start at " << options.startPosition << " quarter notes\n"
              << "Wrote " << file.getFullPathName() << ": " << numSamples << " samples ("
              << double (numSamples) / options.sampleRate << " s) at " << std::setprecision (0) << options.sampleRate
              << " Hz, " << options.numChannels << " channels, "
              << (options.bitDepth == 32 ? "32-bit float" : std::to_string (options.bitDepth) + "-bit")
              << ", blocks of " << options.blockSize << "\n";

    std::cout << "Pulses: " << pulseStarts.size();

    if (! pulseStarts.empty())
        std::cout << ", first at sample " << pulseStarts.front();

    // A spacing needs at least two pulses, so it is printed only then.
    if (pulseStarts.size() > 1)
        std::cout << ", spacing " << std::setprecision (2) << spacing.mean << " samples (min " << spacing.minimum
                  << ", max " << spacing.maximum << "; " << ppqn << " per quarter note is " << expectedSpacing << ")";

    std::cout << std::endl;
}
/** Where the clock and its plot go. */
struct OutputPaths
{
    std::string output;
    // Empty when no --plot was given.
    std::optional<std::string> plot;
};

/** Both files are checked before anything is written: nothing that is not a
    regular file is replaced, a link is written through, and neither is
    written over the other. An empty text when they will do.
*/
juce::String checkOutputs (const RenderOptions& options, OutputPaths& paths)
{
    // Both paths are resolved here before anything is created, so a bad --plot path fails before
    // the WAV is rendered.
    const auto output = quaverline::checkOutputPath (options.outputFile);

    if (! output.path)
        return output.error;

    paths.output = *output.path;

    if (options.plotFile.empty())
        return {};

    const auto plot = quaverline::checkOutputPath (options.plotFile);

    if (! plot.path)
        return plot.error;

    paths.plot = plot.path;
    return quaverline::findOverwrite ({ { "--output", paths.output }, { "--plot", *paths.plot } }, {});
}

/** The clock being rendered: Quaverline's processor, hosted as a plug-in, or
    Quaverline Sync's engine, both playing to the same simulated host.
*/
struct RenderedClock
{
    std::unique_ptr<juce::AudioProcessor> processor;
    std::optional<quaverline::SyncRendering> sync;
    juce::MidiBuffer midi;

    // Only the Sync path uses the transport argument. The plug-in reads the same transport through
    // the play head set in hostQuaverline.
    void render (juce::AudioBuffer<float>& buffer, const quaverline::SimulatedTransport& transport)
    {
        if (sync)
            sync->render (buffer, transport);
        else
            processor->processBlock (buffer, midi);
    }
};

/** Quaverline's processor prepared as a host prepares it; null if it does
    not take the channels asked for.
*/
std::unique_ptr<juce::AudioProcessor> hostQuaverline (const RenderOptions& options, juce::AudioPlayHead& playHead)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    if (! setOutputChannels (*processor, options.numChannels))
        return nullptr;

    // The state is a single byte holding the time signature index, which the options keep between
    // 0 and 255.
    const auto index = static_cast<uint8_t> (options.timeSignatureIndex);
    processor->setStateInformation (&index, 1);
    // The play head, rate and block size are set before prepareToPlay, in the order a host
    // prepares a plug-in.
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);
    return processor;
}

/** What stays of the signal as it streams to its file: its pulse starts (the
    classic pulse found by its first sample, any other by its edge) and what
    the plot shows.
*/
struct SignalKept
{
    quaverline::PulseStartFinder pulses;
    quaverline::PlotSamples plotSamples;
};

/** Renders every block into the writer; false if writing failed. */
bool renderToFile (const RenderOptions& options,
                   RenderedClock& clock,
                   quaverline::SimulatedTransport& transport,
                   juce::AudioFormatWriter& writer,
                   SignalKept& kept)
{
    const auto totalSamples = quaverline::lengthInSamples (options);
    juce::AudioBuffer<float> buffer (options.numChannels, options.blockSize);

    for (int64_t done = 0; done < totalSamples;)
    {
        // Only the last block can be short. For example, 100000 samples in blocks of 512 make 195
        // full blocks and one of 160.
        const auto blockLength = static_cast<int> (std::min<int64_t> (options.blockSize, totalSamples - done));
        // Resizes without reallocating, and the old content is not kept, since each block is
        // rendered fresh.
        buffer.setSize (options.numChannels, blockLength, false, false, true);
        clock.render (buffer, transport);

        if (! writer.writeFromAudioSampleBuffer (buffer, 0, blockLength))
            return false;

        // Only channel 0 is searched for pulses and kept for the plot.
        kept.pulses.add (buffer.getReadPointer (0), size_t (blockLength));
        kept.plotSamples.add (buffer.getReadPointer (0), blockLength, kept.pulses.getStarts());
        // The transport moves on only after the block, so each block sees the position of its own
        // first sample.
        transport.advance (blockLength);
        done += blockLength;
    }

    return true;
}

juce::String plotTitle (const RenderOptions& options, const RenderedClock& clock)
{
    const auto& sync = clock.sync;
    return juce::String (sync ? "Quaverline Sync clock at " : "Quaverline clock at ") + juce::String (options.bpm) +
           " bpm, " + juce::String (options.sampleRate) + " Hz, " +
           (sync ? juce::String (sync->pulsesPerQuarterNote()) + " PPQN"
                 : juce::String (quaverline::timeSignature::label (options.timeSignatureIndex)).trim());
}
} // namespace

int main (int argc, char* argv[])
{
    // argv + 1 skips the program name.
    const auto parsed = quaverline::parseRenderOptions ({ argv + 1, argv + argc });

    if (! parsed.options)
        return fail (parsed.error + "\nTry quaverline-render --help.", exitBadArguments);

    const auto& options = *parsed.options;

    // Help wins over version, and version over the preset list, when several were asked for.
    if (options.showHelp || options.showVersion || options.listPresets)
    {
        std::cout << (options.showHelp      ? quaverline::renderUsage()
                      : options.showVersion ? quaverline::toolVersion ("quaverline-render")
                                            : quaverline::presetList());
        return 0;
    }

    OutputPaths paths;

    // Outputs are checked before JUCE starts or anything is rendered, so a bad path costs no work.
    if (const auto error = checkOutputs (options, paths); error.isNotEmpty())
        return fail (error, exitBadArguments);

    // The message manager and fonts, for the plot.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    quaverline::SimulatedTransport transport (
        options.bpm, options.startPosition, options.sampleRate, options.hostMeter);
    RenderedClock clock;

    // Sync values in the options choose the Sync engine. Otherwise the plug-in is hosted, and the
    // tool fails if it refuses the channel count.
    if (options.sync)
        clock.sync.emplace (options);
    else if (clock.processor = hostQuaverline (options, transport); clock.processor == nullptr)
        return fail ("the plug-in does not accept " + juce::String (options.numChannels) + " output channels");

    // Written beside the targets and renamed into place once all went well.
    const auto outputFile = juce::File (paths.output);
    quaverline::PendingOutputFile pendingOutput (paths.output);
    // An empty temporary path means no place could be made for the file, and that is reported as
    // not writable.
    auto writer = pendingOutput.temporaryPath().empty()
                      ? nullptr
                      : createWavWriter (juce::File (pendingOutput.temporaryPath()), options);

    if (writer == nullptr)
        return fail ("cannot write " + outputFile.getFullPathName());

    // Sync's signal is searched with PulseStartFinder(0.01f), Quaverline's with the finder's
    // default.
    SignalKept kept { options.sync ? quaverline::PulseStartFinder (0.01f) : quaverline::PulseStartFinder(), {} };

    if (! renderToFile (options, clock, transport, *writer, kept))
        return fail ("writing " + outputFile.getFullPathName() + " failed");

    if (clock.processor != nullptr)
        clock.processor->releaseResources();

    // Destroying the writer finishes the WAV file before it is renamed into place.
    writer.reset();

    const auto& pulseStarts = kept.pulses.getStarts();
    std::optional<quaverline::PendingOutputFile> pendingPlot;

    // The plot is drawn only after the whole signal has been rendered, from the samples and pulse
    // starts kept along the way.
    if (paths.plot)
    {
        pendingPlot.emplace (*paths.plot);

        if (pendingPlot->temporaryPath().empty() ||
            ! quaverline::writeWaveformPlot (
                juce::File (pendingPlot->temporaryPath()), kept.plotSamples, pulseStarts, plotTitle (options, clock)))
            return fail ("cannot write " + juce::String (*paths.plot));
    }

    // The WAV is moved into place only after the plot has been written, so a plot failure leaves
    // the earlier target untouched.
    if (! pendingOutput.commit())
        return fail ("cannot put " + outputFile.getFullPathName() + " in place");

    if (pendingPlot && ! pendingPlot->commit())
        return fail ("cannot put " + juce::String (*paths.plot) + " in place");

    // The length is recomputed from the options, which gives the same value renderToFile used.
    printSummary (
        options, outputFile, quaverline::lengthInSamples (options), pulseStarts, clock.sync ? &*clock.sync : nullptr);

    if (paths.plot)
        std::cout << "Plot: " << *paths.plot << std::endl;

    return 0;
}
