/*
 * Implements the services through which an expert reaches the host: new modules and opened files
 * go to the window's editor, package questions are answered from the class catalogue, and help
 * requests open the guide or a message. The package services hold only their target and look the
 * catalogue up on each call. THostServices ties the parts together, and its IDE object refers to
 * the Packages and Actions beside it.
 */
#include "host/HostServices.h"

#include "host/HelpViewer.h"
#include "host/HostWindow.h"
#include "host/SourceEditor.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/TypInfo.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The one range check for package indexes. The null it returns for a bad index becomes an empty
// name or a count of 0 in the callers, so an expert's wrong index raises no exception.
const TPackageInfo* PackageAt(TTarget target, int index) {
    const std::vector<TPackageInfo>& packages = Catalogue(target).Packages();
    if (index < 0 || index >= static_cast<int>(packages.size()))
        return nullptr;
    return &packages[static_cast<std::size_t>(index)];
}

} // namespace

THostModule::THostModule(TSourceDocument* document) : Document(document) {
}

THostModule::~THostModule() = default;

TIModuleInterface* THostToolServices::ModuleCreate(TIModuleCreator* creator,
                                                   TCreateModuleFlags flags) {
    if (!creator)
        throw Exception(QStringLiteral("No module creator was given."));
    const QString fileName = creator->GetFileName();
    const QString source = creator->NewModuleSource(QString(), QString(), QString());
    const bool show = (flags & cmShowSource) != 0;
    // Without cmShowSource the document is still created, but the window is not raised.
    TSourceDocument* document =
        FWindow.Editor->NewDocument(fileName, source, (flags & cmMarkModified) != 0, show);
    if (show)
        FWindow.BringToFront();
    return new THostModule(document);
}

void THostToolServices::RaiseException(const QString& message) {
    FWindow.ReportError(message);
}

int THostPackageServices::GetPackageCount() {
    return static_cast<int>(Catalogue(FTarget).Packages().size());
}

QString THostPackageServices::GetPackageName(int index) {
    const TPackageInfo* package = PackageAt(FTarget, index);
    return package ? package->Name : QString();
}

int THostPackageServices::GetComponentCount(int packageIndex) {
    const TPackageInfo* package = PackageAt(FTarget, packageIndex);
    return package ? static_cast<int>(package->ComponentNames.size()) : 0;
}

QString THostPackageServices::GetComponentName(int packageIndex, int componentIndex) {
    const TPackageInfo* package = PackageAt(FTarget, packageIndex);
    if (!package || componentIndex < 0 || componentIndex >= package->ComponentNames.size())
        return {};
    return package->ComponentNames.at(componentIndex);
}

bool THostActionServices::OpenFile(const QString& fileName) {
    QString error;
    // The editor makes the opened document the current one.
    if (FWindow.Editor->OpenFile(fileName, &error)) {
        FWindow.BringToFront();
        return true;
    }
    FWindow.AddMessage(error);
    return false;
}

THostApplication::THostApplication(QWidget* helpParent) : FHelpParent(helpParent) {
    HelpFile = QString::fromLatin1(IDEHelpFile);
}

// The viewer may already be gone, deleted together with the window that was its parent. The
// QPointer is null then, and deleting null does nothing.
THostApplication::~THostApplication() {
    delete FHelpViewer.data();
}

THelpViewer* THostApplication::HelpViewer() const {
    return FHelpViewer;
}

// Both arguments are ignored; HelpFile alone decides, by its file name without directory and in
// any case.
bool THostApplication::HelpCommand(int, int) {
    const QString name = QFileInfo(HelpFile).fileName();
    if (name.compare(QLatin1String(WizardHelpFile), Qt::CaseInsensitive) == 0) {
        // While a modal window runs, only its own windows take input: the help window
        // belongs to it then, so that the guide can be read beside the wizard.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = FHelpParent;
        // The pointer is also null when an earlier parent took the viewer with it, so a new one is
        // made. A living viewer moves to the new parent; Qt::Window keeps it a separate window,
        // and as setParent() hides it, ShowPage must follow.
        if (!FHelpViewer)
            FHelpViewer = new THelpViewer(parent);
        else if (FHelpViewer->parentWidget() != parent)
            FHelpViewer->setParent(parent, Qt::Window);
        if (FHelpViewer->ShowPage(QString::fromLatin1(UserGuideResource)))
            return true;
        ShowMessage(QStringLiteral("The help file %1 is not available.").arg(name));
        return false;
    }
    if (name.compare(QLatin1String(IDEHelpFile), Qt::CaseInsensitive) == 0) {
        ShowMessage(QStringLiteral("The IDE help file %1 is not available on this system.")
                        .arg(QLatin1String(IDEHelpFile)));
        return false;
    }
    ShowMessage(
        name.isEmpty()
            ? QStringLiteral("No help file is set.")
            : QStringLiteral("The help file %1 is not available on this system.").arg(name));
    return false;
}

THostLibraryPackages::THostLibraryPackages() {
    // Filled in the order of the enumeration, because operator[] uses the target's number as the
    // index; at() throws for a value outside it.
    for (int target = 0; target < TargetCount; ++target)
        FServices.emplace_back(static_cast<TTarget>(target));
}

THostPackageServices& THostLibraryPackages::operator[](TTarget target) {
    return FServices.at(static_cast<std::size_t>(target));
}

THostServices::THostServices(THostWindow& window)
    : Tools(window), Actions(window), IDE(Packages, Actions), App(&window) {
}
