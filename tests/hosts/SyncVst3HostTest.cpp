// Quaverline Sync's VST3 build loaded as hosts load it, on Linux and on
// Windows: the clock rendered with a setting other than the default, sample for
// sample what the engine renders; texts and states that JUCE cannot parse
// safely; and a state saved by the Linux build, which the Windows build reads
// and writes byte for byte.

#include "engine/SyncParameters.h"
#include "engine/SyncPresets.h"
#include "tests/hosts/SyncReference.h"
#include "tests/support/HostileBytes.h"
#include "tests/support/TestData.h"
#include "tests/support/Vst3Host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quaverline::test
{

using syncReference::atFourPpqn;
using syncReference::blockSize;
using syncReference::engineSignal;
using syncReference::fourPpqn;
using syncReference::sampleRate;
using namespace vst3host;

/** Forty stereo blocks from a host playing from 0 at 120 bpm, with the given
    parameter changes in the first; the left channel, the right checked to
    be the same unless the right output is another.
*/
std::vector<float>
    renderFromTheStart (const Vst3Host& host, Vst::IParameterChanges* firstChanges, bool rightIsLeft = true)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    EXPECT_EQ (host.processor->setupProcessing (setup), kResultOk);
    EXPECT_EQ (host.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    EXPECT_EQ (host.component->setActive (true), kResultOk);
    host.processor->setProcessing (true);
    std::vector<float> signal;

    for (int block = 0; block < 40; ++block)
    {
        auto context = playing (120.0, block * blockSize, sampleRate);
        const auto [left, right] = host.processStereo (&context, block == 0 ? firstChanges : nullptr, blockSize);
        EXPECT_TRUE (! rightIsLeft || left == right);
        signal.insert (signal.end(), left.begin(), left.end());
    }

    host.processor->setProcessing (false);
    host.component->setActive (false);
    return signal;
}

TEST (Vst3SyncHost, RendersTheEngineSignalAtFourPpqn)
{
    Vst3Host host;
    ASSERT_TRUE (host.open());

    Vst::ParameterInfo resolution {};
    ASSERT_EQ (host.controller->getParameterInfo (syncParameters::resolution, resolution), kResultOk);

    Vst::String128 text {};
    ASSERT_EQ (host.controller->getParamStringByValue (resolution.id, fourPpqn, text), kResultOk);
    EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (text)), u"4 PPQN");

    ParameterChanges changes;
    changes.queues.emplace_back (resolution.id, fourPpqn);
    EXPECT_EQ (renderFromTheStart (host, &changes), engineSignal (atFourPpqn(), 40));
}

TEST (Vst3SyncHost, TextsAndStatesJuceCannotParseChangeNothing)
{
    Vst3Host host;
    ASSERT_TRUE (host.open());
    const auto saved = host.saveState();

    for (const auto& bytes : hostileBytes::brokenXmlStates())
        host.loadState ({ bytes.begin(), bytes.end() });

    EXPECT_EQ (host.saveState(), saved);

    // A lone surrogate at the end, and a text with no end within its 128 units.
    Vst::ParameterInfo resolution {};
    ASSERT_EQ (host.controller->getParameterInfo (syncParameters::resolution, resolution), kResultOk);
    Vst::ParamValue value = 0.5;
    Vst::String128 loneSurrogate { u'8', 0xd800, 0 };
    EXPECT_EQ (host.controller->getParamValueByString (resolution.id, loneSurrogate, value), kInvalidArgument);
    Vst::String128 endless;
    std::fill (std::begin (endless), std::end (endless), u'8');
    EXPECT_EQ (host.controller->getParamValueByString (resolution.id, endless, value), kInvalidArgument);

    Vst::String128 sound { u'8', 0 };
    ASSERT_EQ (host.controller->getParamValueByString (resolution.id, sound, value), kResultOk);
    EXPECT_FLOAT_EQ (float (value), 3.0f / 7.0f);
}

TEST (Vst3SyncHost, AStateSavedByTheLinuxBuildOpensAsItWasSaved)
{
    // Saved by the Linux VST3 of Quaverline Sync 1.0.0 set to 4 PPQN: a project
    // moved between systems, or kept from that release, opens with the same
    // setting and renders the same samples. It saves the same entries, word
    // for word, so that 1.0 reads them as it wrote them, and the new
    // parameters after them.
    const auto saved = readTestData ("QuaverlineSync-1.0.0-4ppqn.vst3state");
    ASSERT_FALSE (saved.empty());

    Vst3Host host;
    ASSERT_TRUE (host.open());
    ASSERT_EQ (host.loadState (saved), kResultOk);

    Vst::ParameterInfo resolution {};
    ASSERT_EQ (host.controller->getParameterInfo (syncParameters::resolution, resolution), kResultOk);
    EXPECT_EQ (resolution.id, 547453100u);
    EXPECT_FLOAT_EQ (float (host.controller->getParamNormalized (resolution.id)), fourPpqn);
    const auto entriesOf = [] (const std::vector<uint8_t>& state)
    {
        const std::string text (state.begin(), state.end());
        const auto first = text.find ("<PARAM");
        return text.substr (first, text.find ("</QuaverlineSync>") - first);
    };
    const auto entries = entriesOf (saved);
    const auto savedAgain = entriesOf (host.saveState());
    EXPECT_EQ (savedAgain.substr (0, entries.size()), entries);
    EXPECT_NE (savedAgain.find ("<PARAM id=\"swing\" value=\"50.0\"/>"), std::string::npos);

    EXPECT_EQ (renderFromTheStart (host, nullptr), engineSignal (atFourPpqn(), 40));
}

TEST (Vst3SyncHost, TheProgramListIsThePresets)
{
    Vst3Host host;
    ASSERT_TRUE (host.open());
    std::optional<Vst::ParameterInfo> program;

    for (int32 index = 0; index < host.controller->getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (host.controller->getParameterInfo (index, info), kResultOk);

        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            program = info;
    }

    ASSERT_TRUE (program.has_value());
    ASSERT_EQ (program->stepCount, 6);
    Vst::String128 name {};
    ASSERT_EQ (host.controller->getParamStringByValue (program->id, 5.0 / 6.0, name), kResultOk);
    EXPECT_EQ (toAscii (name), "2 devices: 24 + 2 PPQN");

    // Choosing "Modular: 4 PPQN + reset" sets the parameters the clock renders with.
    host.controller->setParamNormalized (program->id, 3.0 / 6.0);
    const auto& preset = syncPresets::all()[3];
    ASSERT_EQ (preset.name, "Modular: 4 PPQN + reset");
    EXPECT_EQ (renderFromTheStart (host, nullptr, false),
               engineSignal (syncParameters::settingsFrom (preset.values), 40));
}

TEST (Vst3SyncHost, TheClassIdIsTheOneProjectsSaved)
{
    PClassInfo info {};
    ASSERT_TRUE (Vst3Host::findEffectClass (info));
    EXPECT_EQ (hexOf (info.cid), "ABCDEF019182FAEB4B79766F51765379");
}

} // namespace quaverline::test
