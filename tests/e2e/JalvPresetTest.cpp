// Quaverline Sync's LV2 presets in jalv, a host we did not write: a preset
// from the bundle, loaded as a state file, and the clock jalv then plays is
// the preset's (on a JACK server with its dummy driver, the test's client the
// timebase master).

#include "engine/SyncPresets.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackCycleRecorder.h"
#include "tests/support/JackTestServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace quaverline::test
{

namespace
{
std::string readFile (const std::string& path)
{
    std::ifstream stream (path);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

void writeFile (const std::string& path, const std::string& text)
{
    std::ofstream (path) << text;
}

/** A scratch file of its own for the preset, removed afterwards. */
struct PresetFile
{
    PresetFile()
    {
        char name[] = "/tmp/quaverline-preset-XXXXXX.ttl";
        const int descriptor = mkstemps (name, 4);

        if (descriptor >= 0)
        {
            close (descriptor);
            path = name;
        }
    }

    ~PresetFile()
    {
        if (! path.empty())
            std::remove (path.c_str());
    }

    PresetFile (const PresetFile&) = delete;
    PresetFile& operator= (const PresetFile&) = delete;

    std::string path;
};
} // namespace

TEST (JalvPreset, APresetsURIStartsTheClockItDescribes)
{
    constexpr int sampleRate = 48000;
    constexpr int recordingLength = 4 * sampleRate;
    setenv ("LV2_PATH", QUAVERLINE_LV2_BUNDLE "/..", 1);

    // The bundle's fourth preset (JUCE numbers them from 1 in the order of the
    // programs), as a file of its own: jalv loads a state from a file.
    ASSERT_EQ (syncPresets::all()[3].name, "Modular: 4 PPQN + reset");
    const auto manifest = readFile (QUAVERLINE_LV2_BUNDLE "/manifest.ttl");
    const auto subject = "<" QUAVERLINE_LV2_URI ":preset4>";
    const auto start = manifest.find (subject);
    ASSERT_NE (start, std::string::npos);
    const auto end = manifest.find (" .\n", start);
    const PresetFile presetFile;
    ASSERT_FALSE (presetFile.path.empty());
    writeFile (
        presetFile.path,
        manifest.substr (0, manifest.find ("\n\n")) + "\n\n<>" +
            manifest.substr (start + std::string (subject).size(), end + 3 - start - std::string (subject).size()));

    const JackTestServer server ("jalv-preset", sampleRate);
    JackCycleRecorder recorder (server, 1, 2 * recordingLength);
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    recorder.becomeMaster (120.0, 4);

    const ChildProcess jalv ({ "jalv", "-x", "-n", "sync", "-l", presetFile.path, QUAVERLINE_LV2_URI },
                             JackTestServer::logPath ("jalv"));
    ASSERT_TRUE (recorder.connectFirstOutputOf ("sync"))
        << "jalv did not start: see " << JackTestServer::logPath ("jalv");

    auto recording = recorder.recordFromTheStart (recordingLength);
    ASSERT_TRUE (recording.isContiguous()) << "the transport skipped frames";
    ASSERT_GE (recording.samples.size(), size_t (recordingLength));

    // 4 PPQN at 120 bpm: a square pulse of 5 ms at full level every 6000
    // samples, where the default would send 24 PPQN's classic pulse.
    std::vector<size_t> starts;
    const auto& signal = recording.samples;

    for (size_t i = 0; i < size_t (recordingLength); ++i)
        if (signal[i] > 0.5f && (i == 0 || signal[i - 1] <= 0.5f))
            starts.push_back (i);

    ASSERT_EQ (starts.size(), 32u);

    for (size_t k = 0; k < starts.size(); ++k)
        EXPECT_NEAR (double (starts[k]), double (k * 6000), 1.0) << "pulse " << k; // positions jalv's reports carry on

    EXPECT_EQ (signal[starts[1] + 100], 1.0f); // a square at 0 dBFS
}

} // namespace quaverline::test
