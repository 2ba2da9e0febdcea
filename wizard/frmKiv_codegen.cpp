// Member code templates over the wizard state.
#include "wizard/frmKiv.h"

#include "core/CodeTemplates.h"
#include "core/Project.h"

// Feeds the wizard's current state to the core templates, for one member's code and for the open
// project's constructor.
QString TfrmMain::GetCode(TDecType DecType, const QString& Name, const QString& Heading) const {
    return MemberCode(DecType, Name, Heading, CodeInputsOf(State()));
}

void TfrmMain::UpdateConstructor() {
    if (FTable)
        TProject(*FTable).UpdateConstructor(FPropName, FPropDefault);
}
