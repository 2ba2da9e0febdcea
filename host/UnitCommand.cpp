#include "host/UnitCommand.h"

#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/TypInfo.h"
#include "wizard/CodeEditor.h"
#include "wizard/frmKiv.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

// Stands in for the user while the project is opened without a window: it hands over the
// project's path when asked for a file, keeps the first error or message as the reason of a
// failure, and answers every question with No (Cancel where offered).
class TUnitPrompter : public TPrompter {
public:
    explicit TUnitPrompter(QString path) : FPath(std::move(path)) {}
    QString Reason;

    void ErrorBox(const QString& text) override { Keep(text); }
    void ShowMessage(const QString& text, const QString& detail) override {
        Keep(detail.isEmpty() ? text : text + QStringLiteral(": ") + detail);
    }
    TModalResult Confirm(const QString&, bool withCancel, TModalResult) override {
        return withCancel ? mrCancel : mrNo;
    }
    std::optional<QString> OpenFile(const TOpenFileRequest&) override { return FPath; }
    std::optional<QString> SelectDirectory(const TDirectoryRequest&) override { return {}; }
    std::optional<TFontChoice> ChooseFont(const TFontChoice&) override { return {}; }
    std::optional<QColor> ChooseColor(const QColor&) override { return {}; }

private:
    void Keep(const QString& text) {
        if (Reason.isEmpty())
            Reason = text.simplified();
    }
    QString FPath;
};

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's own warnings (about the platform, the runtime directory) are not the command's output.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {
}

} // namespace

TUnitOutput ProjectUnit(const QString& path, bool lf) {
    TUnitOutput out;
    auto fail = [&](const QString& reason) {
        out.Error = QStringLiteral("kiv2: %1: %2").arg(path, reason);
        return out;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("no such file"));
    if (info.isDir())
        return fail(QStringLiteral("is a directory, not a project file"));
    if (!info.isReadable())
        return fail(QStringLiteral("cannot be read (permission denied)"));

    // The project is read from a copy: opening a table may change its file (the log mode, a
    // log left by a crash applied), and a script's run must leave the project as it was.
    // The companions go with it, so that a log not yet folded in is read too.
    QTemporaryDir copyDir;
    if (!copyDir.isValid())
        return fail(
            QStringLiteral("no temporary directory for a copy: %1").arg(copyDir.errorString()));
    const QString copy = copyDir.filePath(info.fileName());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString from = info.absoluteFilePath() + QString::fromLatin1(suffix);
        if (!QFileInfo::exists(from))
            continue;
        QFile source(from);
        if (!source.copy(copy + QString::fromLatin1(suffix)))
            return fail(QStringLiteral("cannot be read (%1)").arg(source.errorString()));
    }

    auto* prompter = new TUnitPrompter(copy);
    std::unique_ptr<TPrompter> previous = SetPrompter(std::unique_ptr<TPrompter>(prompter));
    const auto restore = qScopeGuard([&] { SetPrompter(std::move(previous)); });

    QString unit;
    try {
        TfrmMain form;
        form.btnOpenClick(nullptr);
        if (!form.State().FTable) {
            const QString reason =
                prompter->Reason.isEmpty() ? QStringLiteral("cannot be opened") : prompter->Reason;
            return fail(QStringLiteral("not a Kiv2 project (%1)").arg(reason));
        }
        // The very command the user runs, so the text is the one the window would show.
        form.btnViewOutputClick(nullptr);
        unit = form.memoCode->CodeText();
        form.CloseDB();
        if (!prompter->Reason.isEmpty())
            return fail(prompter->Reason);
    } catch (const std::exception& e) {
        return fail(ExceptionMessage(e).simplified());
    }
    if (lf)
        unit.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.Ok = true;
    out.Text = unit.toUtf8();
    return out;
}

int RunUnitCommand(const QString& path, bool lf) {
    // No display is needed: the window is never shown.
    static char program[] = "kiv2";
    static char platformOption[] = "-platform";
    static char platformName[] = "offscreen";
    char* args[] = {program, platformOption, platformName, nullptr};
    int argc = 3;
    qInstallMessageHandler(QuietMessages);
    QApplication app(argc, args);
    QApplication::setApplicationName(QStringLiteral("Kiv2"));

    try {
        Catalogue();
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("kiv2: the class catalogue cannot be used: %1\n")
                          .arg(ExceptionMessage(e))
                          .toLocal8Bit());
        return 1;
    }
    const TUnitOutput out = ProjectUnit(path, lf);
    if (!out.Ok) {
        Print(stderr, (out.Error + u'\n').toLocal8Bit());
        return 1;
    }
    Print(stdout, out.Text);
    return 0;
}
