// Adds properties through the Add Property command, as a user runs it, until it is killed, for
// the test that kills a wizard in the middle of a command's writes.
//
//     command_burst <table path>
//
// Opens the project through Open Project (or makes a new one when it cannot be opened), prints
// "ready", then adds property P<n> to Published without end: with its field, read and write
// accessors and the default 1 in the constructor, n counting on from the properties already
// there.
#include "support/HelperProgram.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include <QTreeWidgetItem>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::puts("error usage: command_burst <table path>");
        return 1;
    }
    THelperProgram program(argc, argv);
    ScriptedPrompter* prompts = &program.Prompts();

    const QString path = QString::fromLocal8Bit(argv[1]);
    TfrmMain form;
    prompts->AnswerOpenFile(path);
    form.btnOpenClick(form.btnOpen);
    prompts->Clear();
    prompts->ClearAnswers();
    if (!form.State().FTable) {
        OpenNewTable(form, path);
        WriteNewProjectTree(form, QStringLiteral("TMyEdit"), QStringLiteral("TEdit"));
    }
    int n = SectionNode(form, 3)->childCount();
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        AddPropertyAsUser(form, 3,
                          {QStringLiteral("P%1").arg(n++),
                           QStringLiteral("Integer"),
                           QStringLiteral("1"),
                           false,
                           false,
                           false,
                           true,
                           true,
                           {}});
        if (prompts->Count(PromptKind::Error) > 0) {
            std::printf("error %s\n",
                        prompts->Texts(PromptKind::Error).join(u'|').toUtf8().constData());
            return 1;
        }
    }
}
