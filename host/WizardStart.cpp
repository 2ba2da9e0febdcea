#include "host/WizardStart.h"

#include "core/SettingsKeys.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ks = kiv2settings;

namespace {

// Answers the Open Project command's file question with the project and passes every other
// question on to the prompter installed before it, which is back in place for the call.
class TProjectPrompter : public TPrompter {
public:
    explicit TProjectPrompter(QString project) : FProject(std::move(project)) {}

    // Installs the prompter for one call of run.
    static void During(const QString& project, const std::function<void()>& run) {
        auto* prompter = new TProjectPrompter(project);
        prompter->FPrevious = SetPrompter(std::unique_ptr<TPrompter>(prompter));
        const auto remove = qScopeGuard([] {
            std::unique_ptr<TPrompter> self = SetPrompter(nullptr);
            auto* mine = static_cast<TProjectPrompter*>(self.get());
            SetPrompter(std::move(mine->FPrevious));
        });
        run();
    }

    template <class F> auto Pass(F&& ask) {
        std::unique_ptr<TPrompter> self = SetPrompter(std::move(FPrevious));
        const auto back = qScopeGuard([&] { FPrevious = SetPrompter(std::move(self)); });
        return ask(Prompter());
    }

    void ErrorBox(const QString& text) override {
        Pass([&](TPrompter& p) { p.ErrorBox(text); });
    }
    void ShowMessage(const QString& text, const QString& detail) override {
        Pass([&](TPrompter& p) { p.ShowMessage(text, detail); });
    }
    TModalResult Confirm(const QString& text, bool withCancel,
                         TModalResult defaultButton) override {
        return Pass([&](TPrompter& p) { return p.Confirm(text, withCancel, defaultButton); });
    }
    std::optional<QString> OpenFile(const TOpenFileRequest& request) override {
        if (!FAnswered) {
            FAnswered = true;
            return FProject;
        }
        return Pass([&](TPrompter& p) { return p.OpenFile(request); });
    }
    std::optional<QString> SelectDirectory(const TDirectoryRequest& request) override {
        return Pass([&](TPrompter& p) { return p.SelectDirectory(request); });
    }
    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override {
        return Pass([&](TPrompter& p) { return p.ChooseFont(initial); });
    }
    std::optional<QColor> ChooseColor(const QColor& initial) override {
        return Pass([&](TPrompter& p) { return p.ChooseColor(initial); });
    }

private:
    QString FProject;
    bool FAnswered = false;
    std::unique_ptr<TPrompter> FPrevious;
};

QString StoredDir(const QString& name) {
    const TRegIniFile store(ks::KeyPath);
    return store.ReadString(ks::Section, name, QString());
}

} // namespace

TScopedWizardStart::TScopedWizardStart(TWizardStart start) : FStart(std::move(start)) {
    if (!FStart.Dir.isEmpty()) {
        FStoredDefDir = StoredDir(ks::CompDefDir);
        FStoredUnitDir = StoredDir(ks::CompUnitDir);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

TScopedWizardStart::~TScopedWizardStart() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (FStart.Dir.isEmpty() || !FApplied)
        return;
    // The window saved the run's directory as the user's; a directory the user chose in the
    // run is kept.
    TRegIniFile store(ks::KeyPath);
    const std::pair<const QString&, const QString&> dirs[] = {{ks::CompDefDir, FStoredDefDir},
                                                              {ks::CompUnitDir, FStoredUnitDir}};
    for (const auto& [name, stored] : dirs) {
        if (store.ReadString(ks::Section, name, QString()) == FStart.Dir)
            store.WriteString(ks::Section, name, stored);
    }
}

bool TScopedWizardStart::eventFilter(QObject* watched, QEvent* event) {
    if (!FApplied && event->type() == QEvent::Show && !event->spontaneous()) {
        if (auto* window = qobject_cast<TfrmMain*>(watched))
            Apply(*window);
    }
    return QObject::eventFilter(watched, event);
}

void TScopedWizardStart::Apply(TfrmMain& window) {
    FApplied = true;
    TWizardState& state = window.State();
    if (!FStart.Dir.isEmpty()) {
        state.FCompDefDir = FStart.Dir;
        state.FCompUnitDir = FStart.Dir;
    }
    state.FNewTarget = FStart.NewTarget;
    if (FStart.Project.isEmpty())
        return;
    // Once the window is up, as if the user had chosen the project at once.
    QTimer::singleShot(0, &window, [project = FStart.Project, &window] {
        TProjectPrompter::During(project, [&window] { window.btnOpen->trigger(); });
    });
}
