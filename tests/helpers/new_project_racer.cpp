// A window that runs New Project on a name another window may be making at the same moment, for
// the test of two windows racing.
//
//     new_project_racer <table path>
//
// Prints "ready", waits for a line "go" on the standard input, then runs New Project through
// its dialog (class named after the table, answering Yes should the dialog find the table there
// already) and prints "created" when the window holds the new project, or "refused <texts>" with
// the error boxes it showed, joined by "|". It keeps the window and its project until the input
// ends.
#include "support/HelperProgram.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "dialogs/NewComp.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::puts("error usage: new_project_racer <table path>");
        return 1;
    }
    THelperProgram program(argc, argv);
    const QFileInfo table(QString::fromLocal8Bit(argv[1]));
    const QString dir = table.absolutePath() + u'/';
    const QString className = u'T' + table.completeBaseName();

    ScriptedPrompter* prompts = &program.Prompts();
    prompts->AnswerConfirm(mrYes);
    program.Modal().Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
        dlg.cmbAncestor->setCurrentIndex(0);
        dlg.editClassName->setText(className);
        dlg.editDefFileName->setText(table.absoluteFilePath());
        dlg.editUnitFileName->setText(dir + table.completeBaseName() + QStringLiteral(".pas"));
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });

    TfrmMain form;
    TWizardState& probe = form.State();
    probe.FCompDefDir = dir;
    probe.FCompUnitDir = dir;
    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return 1;
    form.btnNewClick(form.btnNew);
    if (probe.FTable)
        std::cout << "created" << std::endl;
    else
        std::cout << "refused " << prompts->Texts(PromptKind::Error).join(u'|').toStdString()
                  << std::endl;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
