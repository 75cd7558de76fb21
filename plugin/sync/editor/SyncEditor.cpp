/*
 * Builds the plugin window: a labelled control for every parameter in three groups, a preset menu,
 * the pulse drawing and a status line. The constructor makes the controls in parameter index
 * order, so controls[i] belongs to parameter i, which placeRow, showWhatApplies and getControl
 * rely on. refresh runs at construction, on every timer tick and after a preset is picked; it
 * reads the processor's settings, status and last tempo, then updates which controls show, the
 * status text and the drawing. resized places everything by carving rows out of the window's
 * bounds.
 */
#include "plugin/sync/editor/SyncEditor.h"

#include "engine/SyncParameters.h"
#include "plugin/sync/SyncAudioProcessor.h"

#include <cmath>

namespace quaverline
{

namespace
{
using namespace syncParameters;

// The groups and their controls, top to bottom. Clock 2's resolution and Bar
// every share a row: each is shown only with its right output.
constexpr int timingControls[] { resolution, bar, start, offset, swing, swingUnit };
// resized repeats these arrays' lengths (six, four, three) as the group heights, so adding an
// index here without changing that count pushes rows out of their group.
constexpr int pulseControls[] { shape, width, level, polarity };
constexpr int outputControls[] { right, resolution2, idle };

// Also sets the slider's text box height: rowHeight - 6 gives 20 pixels.
constexpr int rowHeight = 26;
constexpr int labelWidth = 90;
} // namespace

/** A parameter's label and its control, kept in step with the parameter. */
struct SyncEditor::Control
{
    // A choice rule gets a combo box filled with the parameter's value strings, any other rule a
    // horizontal slider; the attachment keeps control and parameter in step both ways.
    Control (juce::RangedAudioParameter& parameter, int index)
        : label ({}, rule (index).name)
    {
        if (rule (index).numChoices > 0)
        {
            auto box = std::make_unique<juce::ComboBox> (rule (index).name);
            box->addItemList (parameter.getAllValueStrings(), 1);
            // The items are added before the attachment is made, so the box already holds every
            // choice when the attachment selects the current one.
            boxAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, *box);
            control = std::move (box);
        }
        else
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            slider->setName (rule (index).name);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 72, rowHeight - 6);
            sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (parameter, *slider);
            control = std::move (slider);
        }

        label.setJustificationType (juce::Justification::centredLeft);
    }

    juce::Label label;
    std::unique_ptr<juce::Component> control;
    // Declared after label and control, so the attachments are destroyed first, while the
    // components they are attached to still exist.
    std::unique_ptr<juce::ComboBoxParameterAttachment> boxAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
};

SyncEditor::SyncEditor (SyncAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
    , syncProcessor (processorToEdit)
{
    timingGroup.setText ("Timing");
    pulseGroup.setText ("Pulse");
    outputsGroup.setText ("Outputs");

    for (auto* group : { &timingGroup, &pulseGroup, &outputsGroup })
        addAndMakeVisible (*group);

    for (int index = 0; index < count; ++index)
    {
        // push_back in index order is what lets index n reach parameter n's control later.
        controls.push_back (std::make_unique<Control> (syncProcessor.getSyncParameter (index), index));
        addAndMakeVisible (controls.back()->label);
        addAndMakeVisible (*controls.back()->control);
    }

    presetLabel.setText ("Preset", juce::dontSendNotification);
    addAndMakeVisible (presetLabel);

    for (int program = 0; program < syncProcessor.getNumPrograms(); ++program)
        presets.addItem (syncProcessor.getProgramName (program), program + 1);

    // An index of -1 means nothing is selected and is ignored; after a program is chosen, refresh
    // runs at once rather than on the next timer tick.
    presets.onChange = [this]
    {
        if (presets.getSelectedItemIndex() >= 0)
        {
            syncProcessor.setCurrentProgram (presets.getSelectedItemIndex());
            refresh();
        }
    };
    addAndMakeVisible (presets);

    addAndMakeVisible (pulseView);
    status.setJustificationType (juce::Justification::centredLeft);
    status.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (status);

    // setSize calls resized, which indexes controls, so every control must exist before this line.
    setSize (width, height);
    refresh();
    startTimer (timerIntervalMs);
}

SyncEditor::~SyncEditor() = default;

juce::Component* SyncEditor::getControl (int index) const
{
    // An index outside the controls gives nullptr instead of reading past the vector.
    return juce::isPositiveAndBelow (index, int (controls.size())) ? controls[size_t (index)]->control.get() : nullptr;
}

void SyncEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SyncEditor::resized()
{
    auto area = getLocalBounds().reduced (8);
    status.setBounds (area.removeFromBottom (24));
    area.removeFromBottom (4);

    // Each index gets one row; Bar every is placed in the same rectangle as Clock 2's resolution,
    // and showWhatApplies makes only one of the two visible.
    const auto layOut = [this] (juce::GroupComponent& group, juce::Rectangle<int> bounds, auto& indexes)
    {
        group.setBounds (bounds);
        // reduced (8) takes 8 from top and bottom and the trim another 10, 26 in all, which is why
        // the group heights below add 26 to their rows.
        auto inside = bounds.reduced (8).withTrimmedTop (10);

        for (const int index : indexes)
        {
            auto row = inside.removeFromTop (rowHeight);
            placeRow (index, row);

            if (index == resolution2)
                placeRow (barEvery, row);
        }
    };

    // At 560 by 360, the 544-pixel inner width splits into two 268-wide columns; timing takes 6 *
    // 26 + 26 = 182 pixels, outputs 104, and the pulse group 130, leaving the drawing 316 - 168 =
    // 148 high.
    auto left = area.removeFromLeft (area.getWidth() / 2).withTrimmedRight (4);
    auto right = area.withTrimmedLeft (4);
    layOut (timingGroup, left.removeFromTop (6 * rowHeight + 26), timingControls);
    left.removeFromTop (6);
    layOut (outputsGroup, left.removeFromTop (3 * rowHeight + 26), outputControls);

    auto presetRow = right.removeFromTop (rowHeight).withTrimmedLeft (8);
    presetLabel.setBounds (presetRow.removeFromLeft (labelWidth - 8));
    presets.setBounds (presetRow.reduced (0, 1));
    right.removeFromTop (6);
    layOut (pulseGroup, right.removeFromTop (4 * rowHeight + 26), pulseControls);
    right.removeFromTop (6);
    pulseView.setBounds (right);
}

void SyncEditor::placeRow (int index, juce::Rectangle<int> row)
{
    controls[size_t (index)]->label.setBounds (row.removeFromLeft (labelWidth));
    controls[size_t (index)]->control->setBounds (row.reduced (0, 1));
}

void SyncEditor::showWhatApplies (const SyncSettings& settings)
{
    const auto show = [this] (int index, bool shown)
    {
        controls[size_t (index)]->label.setVisible (shown);
        controls[size_t (index)]->control->setVisible (shown);
    };

    // Clock 2's resolution stays shown for every output except bar, but is enabled only for
    // clock2, so other outputs show it greyed out.
    show (resolution2, settings.right != SyncRightOutput::bar);
    show (barEvery, settings.right == SyncRightOutput::bar);
    controls[size_t (resolution2)]->control->setEnabled (settings.right == SyncRightOutput::clock2);
    // Compares exactly with 50.0: swing of 50.01 % already enables the unit.
    controls[size_t (swingUnit)]->control->setEnabled (settings.swingPercent != 50.0);
    // Without dontSendNotification, onChange would fire on every refresh and apply the preset
    // again, overwriting the user's edits ten times a second.
    presets.setSelectedItemIndex (syncProcessor.getCurrentProgram(), juce::dontSendNotification);
}

juce::String SyncEditor::statusNow() const
{
    const auto settings = syncProcessor.getSettings();

    // Stopped and waiting return early; only running goes on to build the longer text.
    switch (syncProcessor.getStatus())
    {
        case SyncClockRenderer::Status::stopped:
            return "Stopped";

        case SyncClockRenderer::Status::waiting:
            return settings.start == SyncStart::nextBeat ? "Waiting for the next beat" : "Waiting for the next bar";

        case SyncClockRenderer::Status::running:
            break;
    }

    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 "); // a middle dot
    auto text = "Running" + dot + juce::String (settings.pulsesPerQuarterNote) + " PPQN" + dot;

    if (settings.swingPercent != 50.0)
    {
        // Rounds to one decimal and drops it when whole: 54.96 becomes 55.0 and shows "55", while
        // 56.25 becomes 56.3 and shows "56.3".
        const auto percent = std::round (settings.swingPercent * 10.0) / 10.0;
        text += "swing " + juce::String (percent, percent == std::round (percent) ? 0 : 1) + " % " +
                (settings.swingUnit == SyncSwingUnit::eighth ? "8th" : "16th") + dot;
    }

    // The tempo always has one decimal, so a running default reads like "Running · 24 PPQN · 120.0
    // bpm".
    return text + juce::String (syncProcessor.getLastBpm(), 1) + " bpm";
}

void SyncEditor::refresh()
{
    // Everything is read from the processor on each call; the editor keeps no copy of the settings
    // between refreshes.
    showWhatApplies (syncProcessor.getSettings());
    status.setText (statusNow(), juce::dontSendNotification);
    pulseView.show (syncProcessor.getSettings(), syncProcessor.getSampleRate(), syncProcessor.getLastBpm());
}

void SyncEditor::timerCallback()
{
    refresh();
}

} // namespace quaverline
