#include "tools/analyze/WavRecording.h"

#include "engine/HostText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace quaverline
{

namespace
{
/** Whether the RIFF chunks are what JUCE's WAV reader can be given: every
    chunk but the samples within the bytes there are (JUCE takes memory for a
    chunk's claimed size), XML metadata that is plain XML, and a format of 1 to 64 channels whose speaker mask
    names only the 18 speakers WAV defines (JUCE makes channel types of any
    other bit). The samples may claim more than the file holds: a recording
    cut short is read as far as it goes. Gives the bytes the samples can have.
*/
std::optional<juce::int64> sampleBytesOfSoundWav (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    char riff[4], wave[4];

    std::optional<juce::int64> sampleBytes;

    if (total < 12 || stream.read (riff, 4) != 4 || std::memcmp (riff, "RIFF", 4) != 0)
        return std::nullopt;

    stream.readInt();

    if (stream.read (wave, 4) != 4 || std::memcmp (wave, "WAVE", 4) != 0)
        return std::nullopt;

    while (stream.getPosition() + 8 <= total)
    {
        char id[4];
        stream.read (id, 4);
        const auto size = juce::int64 (uint32_t (stream.readInt()));
        const auto start = stream.getPosition();
        const bool isData = std::memcmp (id, "data", 4) == 0;

        if (isData)
            sampleBytes = std::min (size, total - start);

        if (start + size > total)
            return isData ? sampleBytes : std::nullopt;

        // JUCE reads these metadata chunks with its XML parser, which runs past
        // the end of text that is not plain XML: such a file is refused.
        if (std::memcmp (id, "iXML", 4) == 0 || std::memcmp (id, "axml", 4) == 0)
        {
            // Metadata of more than 16 MB is no clock recording's.
            if (size > (1 << 24))
                return std::nullopt;

            std::vector<char> text (static_cast<size_t> (size));

            if (stream.read (text.data(), static_cast<int> (size)) != static_cast<int> (size) ||
                ! hostText::isPlainXml (text.data(), text.size()))
                return std::nullopt;
        }

        if (std::memcmp (id, "fmt ", 4) == 0)
        {
            if (size < 16)
                return std::nullopt;

            const auto formatTag = uint16_t (stream.readShort());
            const auto numChannels = int (uint16_t (stream.readShort()));

            if (numChannels < 1 || numChannels > 64)
                return std::nullopt;

            if (formatTag == 0xfffe && size >= 24)
            {
                stream.setPosition (start + 20);
                const auto speakerMask = uint32_t (stream.readInt());

                if ((speakerMask & ~uint32_t (0x3ffff)) != 0)
                    return std::nullopt;
            }
        }

        // Chunks are padded to an even length.
        stream.setPosition (start + size + (size & 1));
    }

    return sampleBytes.value_or (0);
}
/** The samples of a WAV file, read a chunk at a time into one buffer. */
class WavRecordingSource final : public RecordingSource
{
public:
    WavRecordingSource (std::unique_ptr<juce::AudioFormatReader> wavReader, juce::int64 numFrames)
        : reader (std::move (wavReader))
        , frames (numFrames)
        , chunk (int (reader->numChannels), chunkLength)
    {
    }

    double getSampleRate() const override { return reader->sampleRate; }
    int getNumChannels() const override { return int (reader->numChannels); }
    int64_t getNumFrames() const override { return frames; }

    bool forEachBlock (const BlockUser& use) override
    {
        for (juce::int64 done = 0; done < frames; done += chunkLength)
        {
            const auto length = int (std::min<juce::int64> (chunkLength, frames - done));

            if (! reader->read (&chunk, 0, length, done, true, true))
                return false;

            use (chunk.getArrayOfReadPointers(), length);
        }

        return true;
    }

private:
    static constexpr int chunkLength = 65536;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames;
    juce::AudioBuffer<float> chunk;
};
} // namespace

OpenedRecording openWavRecording (std::unique_ptr<juce::InputStream> stream, const std::string& path)
{
    if (stream == nullptr)
        return { nullptr, "\"" + path + "\" cannot be opened" };

    const auto sampleBytes = sampleBytesOfSoundWav (*stream);

    if (! sampleBytes || ! stream->setPosition (0))
        return { nullptr, "\"" + path + "\" is not a readable WAV file" };

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return { nullptr, "\"" + path + "\" is not a readable WAV file" };

    if (reader->numChannels == 0 || reader->numChannels > 64 ||
        ! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 1.0e6))
        return { nullptr, "\"" + path + "\" is stranger than a clock recording can be" };

    const auto bytesPerFrame = juce::int64 (std::max (1u, reader->bitsPerSample / 8) * reader->numChannels);
    // A header may claim more samples than the data holds: no more are read
    // than the bytes can carry.
    const auto available = std::min (reader->lengthInSamples, *sampleBytes / bytesPerFrame);

    if (available <= 0)
        return { nullptr, "\"" + path + "\" holds no samples" };

    // At most 2^31 - 1 samples (over twelve hours at 48 kHz).
    if (available > std::numeric_limits<int>::max())
        return { nullptr, "\"" + path + "\" is longer than a clock recording can be" };

    return { std::make_unique<WavRecordingSource> (std::move (reader), available), {} };
}

OpenedRecording openWavFile (const std::string& path)
{
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));

    if (! file.existsAsFile())
        return { nullptr, "\"" + path + "\" is not a file" };

    return openWavRecording (file.createInputStream(), path);
}

} // namespace quaverline
