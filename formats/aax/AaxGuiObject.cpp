/*
 * Shows the processor's editor inside the AAX host's view and relays between the two.
 * CreateViewContainer first builds the wrapper through CreateViewContents, which takes the
 * processor from the parameters object. It then attaches the wrapper to the host's native window
 * when the container is an HWND. The wrapper follows the editor's size and reports it to the host,
 * and it forwards presses on controls that the editor ties to a parameter. DeleteViewContainer,
 * also run by the destructor, detaches and destroys the wrapper, and the wrapper tells the
 * processor its editor is going.
 */
#include "formats/aax/AaxGuiObject.h"

#include "formats/aax/AaxParameterRules.h"
#include "formats/aax/AaxParametersObject.h"

namespace quaverline::aax
{

// The editor comes from createEditorIfNeeded and may be null; every method below checks for that.
AaxGuiObject::ContentWrapperComponent::ContentWrapperComponent (AaxGuiObject& ownerToUse,
                                                                juce::AudioProcessor& processor)
    : owner (ownerToUse)
    , editor (processor.createEditorIfNeeded())
{
    setOpaque (true);

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setBounds (editor->getBounds());
        editor->addComponentListener (this);
        // Passing true makes this listen to every child of the editor, so a press on a nested knob
        // reaches passToHost with that knob as the event component.
        editor->addMouseListener (this, true);
    }
}

AaxGuiObject::ContentWrapperComponent::~ContentWrapperComponent()
{
    if (editor != nullptr)
    {
        editor->removeMouseListener (this);
        editor->removeComponentListener (this);
        // The processor is told before the unique_ptr destroys the editor, while the pointer it
        // compares against is still live.
        editor->processor.editorBeingDeleted (editor.get());
    }
}

void AaxGuiObject::ContentWrapperComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void AaxGuiObject::ContentWrapperComponent::mouseDown (const juce::MouseEvent& event)
{
    passToHost (event, &AAX_IViewContainer::HandleParameterMouseDown);
}

void AaxGuiObject::ContentWrapperComponent::mouseDrag (const juce::MouseEvent& event)
{
    passToHost (event, &AAX_IViewContainer::HandleParameterMouseDrag);
}

void AaxGuiObject::ContentWrapperComponent::mouseUp (const juce::MouseEvent& event)
{
    passToHost (event, &AAX_IViewContainer::HandleParameterMouseUp);
}

void AaxGuiObject::ContentWrapperComponent::passToHost (const juce::MouseEvent& event, MouseHandler handler) const
{
    // Only controls for which the editor names a parameter go to the host.
    auto* container = owner.GetViewContainer();

    if (container == nullptr || editor == nullptr || event.eventComponent == nullptr)
        return;

    const auto parameterIndex = editor->getControlParameterIndex (*event.eventComponent);

    if (parameterIndex < 0)
        return;

    uint32_t modifiers = 0;
    // The host's current modifier keys go along with the parameter ID, for example so the host can
    // reset a control on a modifier click.
    container->GetModifiers (&modifiers);
    (container->*handler) (parameterIdFromNumber (parameterIndex).c_str(), modifiers);
}

void AaxGuiObject::ContentWrapperComponent::componentMovedOrResized (juce::Component& moved, bool, bool wasResized)
{
    if (! wasResized)
        return;

    setSize (moved.getWidth(), moved.getHeight());

    if (auto* container = owner.GetViewContainer())
    {
        // AAX_Point takes the vertical value first, so the height comes before the width.
        AAX_Point size (static_cast<float> (getHeight()), static_cast<float> (getWidth()));
        container->SetViewSize (size);
    }
}

//==============================================================================
AaxGuiObject::~AaxGuiObject()
{
    DeleteViewContainer();
}

AAX_IEffectGUI* AaxGuiObject::create()
{
    return std::make_unique<AaxGuiObject>().release();
}

void AaxGuiObject::CreateViewContents()
{
    // Repeated calls keep the existing wrapper and editor rather than building a second one.
    if (component != nullptr)
        return;

    // Only an AaxParametersObject can supply a processor; with any other parameters object no
    // wrapper is made and the view stays empty.
    if (auto* processorObject = dynamic_cast<AaxParametersObject*> (GetEffectParameters()))
        component = std::make_unique<ContentWrapperComponent> (*this, processorObject->getPluginInstance());
}

void AaxGuiObject::CreateViewContainer()
{
    CreateViewContents();
    auto* container = GetViewContainer();

    if (component == nullptr || container == nullptr)
        return;

    // The wrapper is attached only to an HWND container with a native pointer. Other container
    // types leave it unattached.
    if (auto* nativeView = container->GetPtr();
        nativeView != nullptr && container->GetType() == AAX_eViewContainer_Type_HWND)
    {
        component->setVisible (true);
        component->addToDesktop (0, nativeView);
    }
}

void AaxGuiObject::DeleteViewContainer()
{
    if (component == nullptr)
        return;

    if (component->isOnDesktop())
        component->removeFromDesktop();

    component.reset();
}

AAX_Result AaxGuiObject::GetViewSize (AAX_Point* size) const
{
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    if (size != nullptr)
    {
        // The sizes are the wrapper's, which componentMovedOrResized keeps equal to the editor's.
        size->vert = static_cast<float> (component->getHeight());
        size->horz = static_cast<float> (component->getWidth());
    }

    return AAX_SUCCESS;
}

AAX_Result
    AaxGuiObject::SetControlHighlightInfo (AAX_CParamID id, AAX_CBoolean isHighlighted, AAX_EHighlightColor colour)
{
    if (component == nullptr || component->getEditor() == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The bypass has no control in the editor, so its highlight is accepted and ignored.
    if (AaxParametersObject::isMasterBypass (id))
        return AAX_SUCCESS;

    static const juce::Colour colours[] = {
        juce::Colours::red, juce::Colours::blue, juce::Colours::green, juce::Colours::yellow
    };
    // The colour's value indexes the table, so 0 gives red. Any value outside 0 up to
    // AAX_eHighlightColor_Num gives black.
    const auto colourToUse = colour >= 0 && colour < AAX_eHighlightColor_Num ? colours[colour] : juce::Colours::black;
    component->getEditor()->setControlHighlight ({ parameterNumberFromId (id), isHighlighted != 0, colourToUse });
    return AAX_SUCCESS;
}

} // namespace quaverline::aax
