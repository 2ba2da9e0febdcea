#pragma once

#include "platform/ScopedInstall.h"
#include "platform/Targets.h"
#include "platform/TypInfo.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The IDE's tools interface as the wizard sees it. The host program implements the services
// and installs them; tests install doubles.

// Reference-counted base of the tools-interface objects. Objects start with one reference,
// held by whoever created them; Release at zero deletes.
class TInterface {
public:
    virtual ~TInterface() = default;
    virtual int AddRef();
    virtual int Release();
    virtual int GetVersion();

private:
    int FRefCount = 1;
};

enum TExpertStyle : int { esStandard = 0, esForm = 1, esProject = 2, esAddIn = 3 };
enum TExpertStateFlag : std::uint32_t { esEnabled = 1, esChecked = 2 };
using TExpertState = std::uint32_t;

class TIExpert : public TInterface {
public:
    virtual QString GetName() = 0;
    virtual QString GetAuthor() = 0;
    virtual QString GetComment() = 0;
    virtual QString GetPage() = 0;
    virtual QIcon GetGlyph() = 0;
    virtual TExpertStyle GetStyle() = 0;
    virtual TExpertState GetState() = 0;
    virtual QString GetIDString() = 0;
    virtual QString GetMenuText() = 0;
    virtual void Execute() = 0;
};

class TIModuleInterface : public TInterface {};
class TIFormInterface : public TInterface {};

class TIModuleCreator : public TInterface {
public:
    virtual bool Existing() = 0;
    virtual QString GetAncestorName() = 0;
    virtual QString GetFileName() = 0;
    virtual QString GetFileSystem() = 0;
    virtual QString GetFormName() = 0;
    virtual QString NewModuleSource(const QString& unitIdent, const QString& formIdent,
                                    const QString& ancestorIdent) = 0;
    virtual void FormCreated(TIFormInterface* form) = 0;
};

using TCreateModuleFlags = std::uint16_t;
enum TCreateModuleFlag : std::uint16_t {
    cmAddToProject = 1u << 0,
    cmShowSource = 1u << 1,
    cmShowForm = 1u << 2,
    cmUnNamed = 1u << 3,
    cmNewUnit = 1u << 4,
    cmNewForm = 1u << 5,
    cmMainForm = 1u << 6,
    cmMarkModified = 1u << 7
};

class TIToolServices {
public:
    virtual ~TIToolServices() = default;
    // Creates a source module from the creator's answers; the caller releases the result.
    virtual TIModuleInterface* ModuleCreate(TIModuleCreator* creator, TCreateModuleFlags flags) = 0;
    // Reports an error in the IDE.
    virtual void RaiseException(const QString& message) = 0;
};

// Installed components, by package.
class IOTAPackageServices {
public:
    virtual ~IOTAPackageServices() = default;
    virtual int GetPackageCount() = 0;
    virtual QString GetPackageName(int index) = 0;
    virtual int GetComponentCount(int packageIndex) = 0;
    virtual QString GetComponentName(int packageIndex, int componentIndex) = 0;
};

class IOTAActionServices {
public:
    virtual ~IOTAActionServices() = default;
    virtual bool OpenFile(const QString& fileName) = 0;
};

class TBorlandIDEServices {
public:
    virtual ~TBorlandIDEServices() = default;
    virtual IOTAPackageServices* PackageServices() = 0;
    // The installed components of a class library: PackageServices() for the VCL; for another
    // library the host keeps packages of (the LCL), its own services; null where it has none.
    virtual IOTAPackageServices* LibraryPackageServices(TTarget target) {
        return TargetPieces(target).IdePackages ? PackageServices() : nullptr;
    }
    virtual IOTAActionServices* ActionServices() = 0;
};

// Installed by the host; null when no IDE is there (HandleException then reports nothing).
extern TIToolServices* ToolServices;
extern TBorlandIDEServices* BorlandIDEServices;
// Each sets its global and returns the previous value.
TIToolServices* SetToolServices(TIToolServices* services);
TBorlandIDEServices* SetBorlandIDEServices(TBorlandIDEServices* services);
using TScopedToolServices = TScopedInstall<TIToolServices*, SetToolServices>;
using TScopedIDEServices = TScopedInstall<TBorlandIDEServices*, SetBorlandIDEServices>;

// Hands an expert to the IDE, which owns it from then on.
void RegisterLibraryExpert(TIExpert* expert);
using TExpertRegistrar = std::function<void(TIExpert*)>;
// Installs the registrar and returns the previous one; without one, experts are released.
TExpertRegistrar SetLibraryExpertRegistrar(TExpertRegistrar registrar);
using TScopedExpertRegistrar = TScopedInstall<TExpertRegistrar, SetLibraryExpertRegistrar>;

// Inside a catch block: the message of the exception being handled. Outside one: "".
QString ReleaseException();
