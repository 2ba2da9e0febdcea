/*
 * Hands the IDE the file name and editor text held by the main window, or empty strings while
 * there is no window, and leaves the ancestor, file system and form names empty.
 */
#include "wizard/ModCreator.h"

#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/frmKiv.h"

bool TModCreator::Existing() {
    return false;
}

QString TModCreator::GetAncestorName() {
    return {};
}

QString TModCreator::GetFileName() {
    return frmMain ? frmMain->State().FUnitFileName : QString();
}

QString TModCreator::GetFileSystem() {
    return {};
}

QString TModCreator::GetFormName() {
    return {};
}

QString TModCreator::NewModuleSource(const QString&, const QString&, const QString&) {
    return frmMain ? frmMain->memoCode->CodeText() : QString();
}

void TModCreator::FormCreated(TIFormInterface* Form) {
    ShowMessage(QStringLiteral("FormCreated"));
    // Form may be null; one that is given gets released here.
    if (Form)
        Form->Release();
}
