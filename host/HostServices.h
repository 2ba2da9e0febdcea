#pragma once

#include "platform/Application.h"
#include "platform/ToolsApi.h"

#include <QPointer>
#include <QString>

#include <vector>

class THelpViewer;
class THostWindow;
class TSourceDocument;

// The services the host offers the experts, in the IDE's terms. THostServices installs them
// as the tools-interface globals and the application object while it lives.

// A source module the host created; it refers to the editor's document without owning it.
class THostModule : public TIModuleInterface {
public:
    explicit THostModule(TSourceDocument* document);
    ~THostModule() override;
    QPointer<TSourceDocument> Document; // null once the user closed the document
};

class THostToolServices : public TIToolServices {
public:
    explicit THostToolServices(THostWindow& window) : FWindow(window) {}
    // Opens the creator's text in the editor as a new document named by its file name;
    // cmShowSource makes it the current document, cmMarkModified marks it modified.
    TIModuleInterface* ModuleCreate(TIModuleCreator* creator, TCreateModuleFlags flags) override;
    void RaiseException(const QString& message) override;

private:
    THostWindow& FWindow;
};

// Installed packages and their components, as the class catalogue of one library lists them.
class THostPackageServices : public IOTAPackageServices {
public:
    explicit THostPackageServices(TTarget target = tgVcl) : FTarget(target) {}
    int GetPackageCount() override;
    QString GetPackageName(int index) override;                              // "" out of range
    int GetComponentCount(int packageIndex) override;                        // 0 out of range
    QString GetComponentName(int packageIndex, int componentIndex) override; // "" out of range

private:
    TTarget FTarget;
};

// The package services of every target, one for each row of the targets table.
class THostLibraryPackages {
public:
    THostLibraryPackages();
    THostPackageServices& operator[](TTarget target);

private:
    std::vector<THostPackageServices> FServices;
};

class THostActionServices : public IOTAActionServices {
public:
    explicit THostActionServices(THostWindow& window) : FWindow(window) {}
    // Opens an existing file in the editor; false (with the reason in the message view)
    // when it cannot be read.
    bool OpenFile(const QString& fileName) override;

private:
    THostWindow& FWindow;
};

class THostIDEServices : public TBorlandIDEServices {
public:
    THostIDEServices(THostLibraryPackages& packages, IOTAActionServices& actions)
        : FPackages(packages), FActions(actions) {}
    // The IDE's own library is the default target.
    IOTAPackageServices* PackageServices() override { return &FPackages[tgVcl]; }
    IOTAPackageServices* LibraryPackageServices(TTarget target) override {
        return &FPackages[target];
    }
    IOTAActionServices* ActionServices() override { return &FActions; }

private:
    THostLibraryPackages& FPackages;
    IOTAActionServices& FActions;
};

// The application object: the wizard's help file opens the user guide in a help window; the
// IDE's help file does not exist here, which the user is told.
class THostApplication : public TApplication {
public:
    // helpParent: the window the help window belongs to when no modal window is running.
    explicit THostApplication(QWidget* helpParent);
    ~THostApplication() override;
    bool HelpCommand(int command, int data) override;

    THelpViewer* HelpViewer() const; // null until help was shown

private:
    QPointer<QWidget> FHelpParent;
    QPointer<THelpViewer> FHelpViewer;
};

class THostServices {
public:
    explicit THostServices(THostWindow& window);
    THostServices(const THostServices&) = delete;
    THostServices& operator=(const THostServices&) = delete;

    THostToolServices Tools;
    THostLibraryPackages Packages;
    THostActionServices Actions;
    THostIDEServices IDE;
    THostApplication App;

private:
    // After the services: they go back to what was installed before the services are freed.
    TScopedToolServices FToolServices{&Tools};
    TScopedIDEServices FIDEServices{&IDE};
    TScopedApplication FApplication{&App};
};
