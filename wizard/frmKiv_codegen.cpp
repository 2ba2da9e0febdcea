// Member code templates over the wizard state.
#include "wizard/frmKiv.h"

#include "core/CodeTemplates.h"
#include "core/Fields.h"
#include "core/RecordEdit.h"

QString TfrmMain::GetCode(TDecType DecType, const QString& Name, const QString& Heading) const {
    return MemberCode(DecType, Name, Heading, CodeInputsOf(State()));
}

// Only the first constructor record is rewritten; it is found in table order.
void TfrmMain::UpdateConstructor() {
    if (!FTable)
        return;
    FTable->First();
    while (!FTable->Eof()) {
        if (FTable->FieldByName(fld::DeclareType).AsInteger() == dtConstructor) {
            TRecordEdit record(*FTable, TRecordEdit::Edit);
            TField& code = record.Field(fld::Code);
            code.SetAsString(AddConstructorDefault(code.AsString(), FPropName, FPropDefault));
            record.Post();
            return;
        }
        FTable->Next();
    }
}
