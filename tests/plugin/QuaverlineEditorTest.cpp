/*
 * Checks QuaverlineEditor, the 150 by 150 window over the processor that holds a time-signature
 * list, its caption and JPEG artwork. Tests go through the EditorFixture: an index is restored or
 * set as the host would set it, then the editor is opened. deliverMessages runs queued
 * notifications, tick drives one round of the editor's polling, and takeHostChanges returns what
 * reached the host since it was last called. Together these pin down how list and index settle:
 * which item is shown, which index results, and that each change is told to the host once.
 */
#include "tests/plugin/EditorFixture.h"

#include "BinaryData.h"

namespace quaverline::test
{

using Change = std::pair<int, float>;
using Changes = std::vector<Change>;

TEST_F (EditorTest, IsBuiltAsTheWindowLooks)
{
    auto& e = openEditor();
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 150, 150));
    // The window has two children, the time-signature list and its caption.
    ASSERT_EQ (e.getNumChildComponents(), 2);

    auto& box = list();
    EXPECT_EQ (box.getName(), "Time Signature");
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (39, 120, 75, 24));
    // The list is read-only and can only pick from its items.
    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.getJustificationType().getFlags(), 33);
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "(no choices)");
    // There are thirty items with IDs 1 to 30, for 3/8 up to 32/8. ID n shows n + 2 eighths, with
    // single digits padded by one space, so ID 1 reads " 3/8" and ID 30 reads "32/8".
    ASSERT_EQ (box.getNumItems(), 30);

    for (int i = 0; i < 30; ++i)
    {
        const auto eighths = juce::String (i + 3);
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), (eighths.length() < 2 ? " " : "") + eighths + "/8");
    }

    auto& label = caption();
    EXPECT_EQ (label.getName(), "tSig Label");
    EXPECT_EQ (label.getText(), "Time Signature");
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (23, 96, 150, 24));
    EXPECT_EQ (label.getFont().getHeight(), 15.0f);
    EXPECT_EQ (label.getFont().getStyleFlags(), juce::Font::plain);
    EXPECT_EQ (label.getJustificationType().getFlags(), 33);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (label.findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (label.findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);

    // The decoded artwork is exactly the window's size.
    EXPECT_EQ (e.getArtwork().getWidth(), 150);
    EXPECT_EQ (e.getArtwork().getHeight(), 150);
}

TEST_F (EditorTest, PollsTheHostEvery200Milliseconds)
{
    // The editor is created as a host would create it, through createEditorIfNeeded, and the
    // fixture takes ownership of it.
    editor.reset (dynamic_cast<QuaverlineEditor*> (processor->createEditorIfNeeded()));
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 200);
}

// Holds an index restored before opening, with the selected ID (0 when the index has no item) and
// the list text expected for it.
struct Opening
{
    uint8_t index;
    int selectedId; // 0: an ID without an item
    const char* text;
};

void PrintTo (const Opening& c, std::ostream* os)
{
    *os << "index " << int (c.index);
}

class InitialSelection : public EditorTest, public testing::WithParamInterface<Opening>
{
};

TEST_P (InitialSelection, ShowsTheCurrentIndex)
{
    restoreIndex (GetParam().index);
    openEditor();
    EXPECT_EQ (list().getSelectedId(), GetParam().selectedId);
    EXPECT_EQ (list().getText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (EditorTest,
                          InitialSelection,
                          testing::Values (Opening { 0, 6, " 8/8" },
                                           Opening { 1, 1, " 3/8" },
                                           Opening { 6, 6, " 8/8" },
                                           Opening { 12, 12, "14/8" },
                                           Opening { 30, 30, "32/8" },
                                           Opening { 31, 0, "" },
                                           Opening { 255, 0, "" }));

TEST_F (EditorTest, OpeningTellsTheHostTheValueOnce)
{
    restoreIndex (12);
    openEditor();
    // After delivery the host hears index 12 exactly once, and five more ticks add nothing.
    deliverMessages();

    EXPECT_EQ (takeHostChanges(), Changes { told (12) });
    EXPECT_EQ (index(), 12);

    for (int i = 0; i < 5; ++i)
        tick();

    EXPECT_EQ (takeHostChanges(), Changes {});
    EXPECT_EQ (list().getSelectedId(), 12);
}

TEST_F (EditorTest, OpeningAtIndexZeroMovesToEightEighths)
{
    restoreIndex (0);
    // Index 0 has no item of its own. On delivery it becomes 6, the " 8/8" item, and the host is
    // told 6.
    openEditor();
    deliverMessages();

    EXPECT_EQ (index(), 6);
    EXPECT_EQ (takeHostChanges(), Changes { told (6) });
}

TEST_F (EditorTest, AUserChoiceSetsTheParameterAndTellsTheHostOnce)
{
    openEditor();
    deliverMessages();
    tick();
    takeHostChanges();

    list().setSelectedId (30); // what the list does when the user picks "32/8"
    deliverMessages();
    EXPECT_EQ (index(), 30);
    // ID 30 is index 30, normalised to 1.0, and it reaches the host once after delivery. Later
    // ticks do not repeat it.
    EXPECT_EQ (takeHostChanges(), Changes (1, Change (0, 1.0f)));

    tick();
    tick();
    EXPECT_EQ (takeHostChanges(), Changes {});
}

TEST_F (EditorTest, AHostChangeReachesTheListAndComesBackOnce)
{
    openEditor();
    deliverMessages();
    tick();
    takeHostChanges();

    // A host write shows on the next tick as ID 12, "14/8", and is echoed to the host once.
    setIndexFromHost (12);
    tick();
    EXPECT_EQ (list().getText(), "14/8");
    EXPECT_EQ (takeHostChanges(), Changes { told (12) });

    tick();
    EXPECT_EQ (takeHostChanges(), Changes {});

    // The value already shown: nothing goes back.
    setIndexFromHost (12);
    tick();
    EXPECT_EQ (takeHostChanges(), Changes {});
}

TEST_F (EditorTest, HostIndexZeroShowsThreeEighths)
{
    openEditor();
    deliverMessages();
    tick();
    takeHostChanges();

    // Host index 0 shows as " 3/8" on the tick, which moves the index to 1 and tells the host. At
    // opening, by contrast, 0 becomes 6.
    setIndexFromHost (0);
    tick();
    EXPECT_EQ (list().getText(), " 3/8");
    EXPECT_EQ (index(), 1);
    EXPECT_EQ (takeHostChanges(), Changes { told (1) });

    // While " 3/8" already shows, index 0 stays.
    setIndexFromHost (0);
    tick();
    EXPECT_EQ (index(), 0);
    EXPECT_EQ (takeHostChanges(), Changes {});
}

TEST_F (EditorTest, ARestoredIndexAbove30SettlesOnThreeEighths)
{
    // Index 40 has no item, so the list opens empty.
    restoreIndex (40);
    openEditor();
    EXPECT_EQ (list().getText(), "");

    // Delivery sets index 0 and tells the host 0.0. The next tick then settles it as with a host
    // write of 0, on " 3/8" and index 1.
    deliverMessages();
    EXPECT_EQ (index(), 0);
    EXPECT_EQ (takeHostChanges(), Changes (1, Change (0, 0.0f)));

    tick();
    EXPECT_EQ (list().getText(), " 3/8");
    EXPECT_EQ (index(), 1);
    EXPECT_EQ (takeHostChanges(), Changes { told (1) });

    tick();
    EXPECT_EQ (takeHostChanges(), Changes {});
}

TEST_F (EditorTest, AChangeWhileClosedShowsOnOpening)
{
    // The index is set before any editor exists. The opening shows it at once as ID 20, "22/8",
    // and across delivery and two ticks the host hears it once.
    setIndexFromHost (20);
    openEditor();
    EXPECT_EQ (list().getText(), "22/8");
    deliverMessages();
    tick();
    tick();
    EXPECT_EQ (takeHostChanges(), Changes { told (20) });
}

TEST_F (EditorTest, ClosingWithAPendingNotificationIsSafe)
{
    // Each selection queues an asynchronous notification, and the editor is closed before that
    // notification is delivered.
    for (int i = 0; i < 20; ++i)
    {
        openEditor();
        list().setSelectedId (i % 30 + 1);
        closeEditor();
    }

    // Delivering the queued messages once every editor is gone reaches no host and leaves the
    // index at its default 6.
    deliverMessages();
    EXPECT_EQ (takeHostChanges(), Changes {});
    EXPECT_EQ (index(), 6);
}

TEST_F (EditorTest, TheArtworkIsDecodedOnceWhileCached)
{
    // Two editors opened in turn share the same pixel data, so the JPEG is decoded once and kept
    // between them.
    const auto first = openEditor().getArtwork();
    closeEditor();
    const auto second = openEditor().getArtwork();

    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

TEST_F (EditorTest, ArtworkThatDoesNotDecodeLeavesAWorkingWhiteWindow)
{
    const char notAJpeg[] = "not a picture at all";
    // The editor is built over bytes that are not a JPEG, with the size counting the terminating
    // zero. The timer is stopped so that only this test's steps act on the editor.
    editor = std::make_unique<QuaverlineEditor> (*processor, notAJpeg, int (sizeof (notAJpeg)));
    editor->stopTimer();

    EXPECT_TRUE (editor->getArtwork().isNull());
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    // Where the logo and the rule would be, the window is plain white.
    EXPECT_EQ (snapshot.getPixelAt (58, 21), juce::Colours::white);
    EXPECT_EQ (snapshot.getPixelAt (10, 96), juce::Colours::white);

    // The list still sets the index when there is no artwork.
    list().setSelectedId (3);
    deliverMessages();
    EXPECT_EQ (index(), 3);
}

TEST_F (EditorTest, SnapshotShowsArtworkCaptionAndList)
{
    const auto snapshot = openEditor().createComponentSnapshot (editor->getLocalBounds());
    // The snapshot is written as a PNG to the configured directory, replacing any earlier file,
    // before the pixel checks.
    const auto file = juce::File (QUAVERLINE_SNAPSHOT_DIR).getChildFile ("editor-snapshot.png");
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));
    }

    ASSERT_EQ (snapshot.getWidth(), 150);
    ASSERT_EQ (snapshot.getHeight(), 150);

    // Dark means a brightness below 0.3.
    const auto isDark = [&] (int x, int y) { return snapshot.getPixelAt (x, y).getBrightness() < 0.3f; };
    EXPECT_FALSE (isDark (3, 3));                                    // white ground
    EXPECT_TRUE (isDark (58, 21));                                   // the logo
    EXPECT_TRUE (isDark (10, 96));                                   // the rule
    EXPECT_TRUE (isDark (145, 96));                                  // ... across the full width
    EXPECT_FALSE (isDark (10, 110));                                 // white below it
    EXPECT_FALSE (isDark (10, 140));                                 // ... beside the list
    EXPECT_NE (snapshot.getPixelAt (45, 132), juce::Colours::white); // the list's own face

    // Counts dark pixels in the caption's area below the rule, rows 98 to 119 from x 23. More than
    // 40 means text was drawn.
    int captionInk = 0;
    for (int y = 98; y < 120; ++y)
        for (int x = 23; x < 150; ++x)
            captionInk += isDark (x, y) ? 1 : 0;

    EXPECT_GT (captionInk, 40) << "the caption's text did not render: are fonts installed?";
}

TEST (EditorArtwork, IsABaselineJfifJpegAt72DpiWith420Sampling)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (BinaryData::editor_artwork_jpg);
    const auto size = static_cast<size_t> (BinaryData::editor_artwork_jpgSize);

    ASSERT_GT (size, 20u);
    // The data must start with the JPEG start-of-image marker FF D8 and end with the end-of-image
    // marker FF D9.
    EXPECT_EQ (bytes[0], 0xFF);
    EXPECT_EQ (bytes[1], 0xD8);
    EXPECT_EQ (bytes[size - 2], 0xFF);
    EXPECT_EQ (bytes[size - 1], 0xD9);

    // APP0: "JFIF", version 1.01, units dpi, 72 x 72, no thumbnail.
    const uint8_t app0[] = { 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0 };
    EXPECT_EQ (std::vector<uint8_t> (bytes + 2, bytes + 2 + sizeof (app0)),
               std::vector<uint8_t> (app0, app0 + sizeof (app0)));

    // Walk the segments to the frame header: SOF0 (baseline), 150 x 150,
    // components Y 2x2, Cb 1x1, Cr 1x1.
    size_t pos = 2;
    // Each segment is FF, a marker byte, and a big-endian length that counts its own two bytes but
    // not the marker, hence the step of 2 plus the length. The walk stops at the first
    // start-of-frame marker: C0 to CF, leaving out C4, C8 and CC, which mark other segment types.
    while (pos + 4 < size && ! (bytes[pos] == 0xFF && bytes[pos + 1] >= 0xC0 && bytes[pos + 1] <= 0xCF &&
                                bytes[pos + 1] != 0xC4 && bytes[pos + 1] != 0xC8 && bytes[pos + 1] != 0xCC))
        pos += 2 + size_t ((bytes[pos + 2] << 8) | bytes[pos + 3]);

    // The frame bytes read below run up to pos + 17, so they must lie inside the data.
    ASSERT_LT (pos + 18, size);
    EXPECT_EQ (bytes[pos + 1], 0xC0);
    // After the marker and the 2-byte length come precision, height, width and component count.
    // Then each component takes three bytes, for ID, sampling factors and table, so frame[7],
    // frame[10] and frame[13] hold the sampling of Y, Cb and Cr.
    const auto* frame = bytes + pos + 4;
    EXPECT_EQ (frame[0], 8);
    EXPECT_EQ ((frame[1] << 8) | frame[2], 150);
    EXPECT_EQ ((frame[3] << 8) | frame[4], 150);
    ASSERT_EQ (frame[5], 3);
    EXPECT_EQ (frame[7], 0x22);
    EXPECT_EQ (frame[10], 0x11);
    EXPECT_EQ (frame[13], 0x11);
}

} // namespace quaverline::test
