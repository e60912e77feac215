#include "model/composer_button_state.h"

#include "model/composer_text.h"
#include "model/plain_text.h"

using namespace Qt::StringLiterals;

ComposerButtonState ComposerButtonState::evaluate(const Inputs &inputs)
{
    const bool hasContent = !PlainText::isBlank(inputs.text);
    ComposerButtonState state;
    state.canSubmit = inputs.hasActiveRun && hasContent;
    if (!inputs.hasActiveRun) {
        state.isDisabled = !(inputs.signedIn && hasContent);
        state.title = u"Send (Enter)"_s;
        return state;
    }
    state.isDisabled = !state.canSubmit && !inputs.holdsRun;
    state.title = state.canSubmit ? u"Steer response"_s : u"Stop response"_s;
    state.showsStopButton = !state.canSubmit;
    state.buttonAction = state.canSubmit ? Action::Steer : Action::Stop;
    state.enterAction = Action::Steer;
    return state;
}
