// Quaverline Sync's editor, headless: its groups of controls, the status line
// through a stop, a wait and a run, the pulse drawing following the settings,
// and a snapshot kept as a build artefact (sync-editor-snapshot.png); and the
// audio thread beside the host's and the editor's (run with ThreadSanitizer by
// scripts/test-threads).

#include "plugin/sync/editor/SyncEditor.h"
#include "plugin/PluginFactory.h"
#include "plugin/sync/SyncAudioProcessor.h"
#include "tests/plugin/AudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quaverline::test
{

namespace
{
// Hands the processor whatever info the test last stored, so each play() decides what the next
// block sees.
struct Transport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

class SyncEditorTest : public testing::Test
{
protected:
    // The play head is attached before prepareToPlay and the first processBlock, so every block
    // reads the test's transport. The editor is created only after the processor is prepared at 48
    // kHz with 512-sample blocks.
    SyncEditorTest()
        : processor (dynamic_cast<SyncAudioProcessor*> (createPluginFilter()))
    {
        processor->setPlayHead (&transport);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<SyncEditor*> (processor->createEditorIfNeeded()));
    }

    // Destroys the editor before the processor and transport it uses.
    ~SyncEditorTest() override { editor.reset(); }

    // Runs one 512-sample stereo block at this tempo and quarter-note position, then refreshes the
    // editor so its status and view reflect that block.
    void play (double bpm, double position)
    {
        transport.info.setIsPlaying (true);
        transport.info.setBpm (bpm);
        transport.info.setPpqPosition (position);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        editor->refresh();
    }

    // Converts a value in the parameter's own units to its 0 to 1 range, sets it as the host
    // would, and then refreshes the editor.
    void set (int index, float plainValue)
    {
        auto& parameter = processor->getSyncParameter (index);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        editor->refresh();
    }

    Transport transport;
    std::unique_ptr<SyncAudioProcessor> processor;
    std::unique_ptr<SyncEditor> editor;
};
} // namespace

// The status is Stopped before any block is processed. A block at 1.5 quarter notes leaves the
// clock waiting for a bar, and the later block at 4.0 finds it running.
TEST_F (SyncEditorTest, StatusLineSaysWhatTheClockDoes)
{
    EXPECT_EQ (editor->getStatusText(), "Stopped");

    play (120.0, 1.5);
    EXPECT_EQ (editor->getStatusText(), "Waiting for the next bar");

    play (120.0, 4.0);
    EXPECT_EQ (editor->getStatusText(), juce::String::fromUTF8 ("Running \xc2\xb7 24 PPQN \xc2\xb7 120.0 bpm"));

    // A plain value of 2 shows 4 PPQN, so the value selects a resolution rather than giving the
    // pulse count.
    set (syncParameters::resolution, 2.0f);
    EXPECT_EQ (editor->getStatusText(), juce::String::fromUTF8 ("Running \xc2\xb7 4 PPQN \xc2\xb7 120.0 bpm"));

    // A swing of 58 adds a swing field between the resolution and the tempo.
    set (syncParameters::swing, 58.0f);
    EXPECT_EQ (editor->getStatusText(),
               juce::String::fromUTF8 ("Running \xc2\xb7 4 PPQN \xc2\xb7 swing 58 % 16th \xc2\xb7 120.0 bpm"));
}

TEST_F (SyncEditorTest, EveryParameterHasAControlShownWhereItApplies)
{
    // Bar every shares Clock 2's row and is shown with the Bar output.
    for (const float right : { 0.0f, 2.0f })
    {
        set (syncParameters::right, right);

        for (int index = 0; index < syncParameters::count; ++index)
        {
            const auto* control = editor->getControl (index);
            ASSERT_NE (control, nullptr);
            // Bar every is shown only for right output 2, and Clock 2's resolution only for any
            // other right output; every other control is always shown.
            const bool applies = index == syncParameters::barEvery      ? right == 2.0f
                                 : index == syncParameters::resolution2 ? right != 2.0f
                                                                        : true;
            EXPECT_EQ (control->isVisible(), applies) << syncParameters::rule (index).id;
            // Each control, shown or hidden, must lie within the editor's bounds.
            EXPECT_TRUE (editor->getLocalBounds().contains (control->getBounds())) << syncParameters::rule (index).id;
        }
    }

    // The loop ends with right output 2, where Clock 2's resolution is hidden and disabled; right
    // output 3 enables it.
    EXPECT_FALSE (editor->getControl (syncParameters::resolution2)->isEnabled());
    set (syncParameters::right, 3.0f);
    EXPECT_TRUE (editor->getControl (syncParameters::resolution2)->isEnabled());
}

TEST_F (SyncEditorTest, ThePresetMenuSetsTheParameters)
{
    auto& menu = editor->getPresetMenu();
    // One menu item per program, with item 1's text fixed.
    ASSERT_EQ (menu.getNumItems(), processor->getNumPrograms());
    EXPECT_EQ (menu.getItemText (1), "DIN sync: 24 PPQN + run");

    // A synchronous notification applies the program before the next line checks it.
    menu.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (processor->getSettings().right, SyncRightOutput::clock2);
    EXPECT_EQ (processor->getSettings().pulsesPerQuarterNote2, 2);
    EXPECT_TRUE (editor->getControl (syncParameters::resolution2)->isEnabled());

    // A program the host chooses shows in the menu.
    processor->setCurrentProgram (2);
    editor->refresh();
    EXPECT_EQ (menu.getSelectedItemIndex(), 2);
}

TEST_F (SyncEditorTest, PulseDrawingFollowsShapeWidthLevelAndPolarity)
{
    // The classic pulse: 96 samples to its last non-zero one, peak 0.99 * 0.95.
    EXPECT_EQ (editor->getPulseView().getSamples().size(), 96u);

    set (syncParameters::shape, 1.0f);
    set (syncParameters::width, 10.0f);
    set (syncParameters::level, -6.0f);
    set (syncParameters::polarity, 1.0f);

    const auto& samples = editor->getPulseView().getSamples();
    ASSERT_EQ (samples.size(), 480u); // 10 ms at 48 kHz
    // At -6 dB the gain is 10^(-6/20), about 0.501, and negative polarity turns it to about
    // -0.501.
    EXPECT_NEAR (samples.front(), -0.501f, 0.001f);
}

TEST_F (SyncEditorTest, Snapshot)
{
    // Processes a running block first, so the snapshot shows the running status.
    play (120.0, 4.0);
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto file = juce::File (QUAVERLINE_SNAPSHOT_DIR).getChildFile ("sync-editor-snapshot.png");
    // Deletes any older file first, because JUCE's FileOutputStream appends to a file that already
    // exists.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));

    EXPECT_EQ (snapshot.getWidth(), SyncEditor::width);
    EXPECT_EQ (snapshot.getHeight(), SyncEditor::height);

    // The pulse drawing's dark field, with the green pulse in it.
    const auto pulseBounds = editor->getPulseView().getBounds();
    // Scans each pixel in the pulse view's bounds; any green channel above 180 counts as the
    // pulse.
    bool green = false;

    for (int x = pulseBounds.getX(); x < pulseBounds.getRight(); ++x)
        for (int y = pulseBounds.getY(); y < pulseBounds.getBottom(); ++y)
            green = green || snapshot.getPixelAt (x, y).getGreen() > 180;

    EXPECT_TRUE (green);
}

TEST_F (SyncEditorTest, ThreadsAudioHostAndEditorTogether)
{
    // Processes one block at position 0 before the threads start.
    play (120.0, 0.0);
    std::atomic<bool> audioDone { false };
    auto audio = startAudioThread (*processor, audioDone);

    std::thread hostThread (
        [&]
        {
            for (int step = 0; step < 2000; ++step)
            {
                auto& resolution = processor->getSyncParameter (syncParameters::resolution);
                // step % 8 / 7 sweeps the normalised value through 0, 1/7, and so on up to 1.
                resolution.setValueNotifyingHost (float (step % 8) / 7.0f);
                juce::MemoryBlock saved;
                processor->getStateInformation (saved);
                // Saving and restoring the state on the host thread races with the audio thread's
                // reads.
                processor->setStateInformation (saved.getData(), int (saved.getSize()));
            }
        });

    // The message thread: the editor's refreshes, and a width set in it.
    auto* width = dynamic_cast<juce::Slider*> (editor->getControl (syncParameters::width));
    ASSERT_NE (width, nullptr);

    // Keeps going until the audio thread has finished and at least 200 steps have run.
    for (int step = 0; ! audioDone || step < 200; ++step)
    {
        editor->refresh();
        // Cycles the width through 0.5 to 49.5 ms; the synchronous notification pushes each value
        // through at once.
        width->setValue (0.5 + step % 50, juce::sendNotificationSync);
    }

    audio.join();
    hostThread.join();
}

} // namespace quaverline::test
