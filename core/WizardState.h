#pragma once

// The wizard state: what the main window and its dialogs share. A dialog is given the state it
// reads and writes, so it needs neither the main window nor the rest of the wizard.

#include "core/DecType.h"
#include "platform/Table.h"
#include "platform/TypInfo.h"

#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The event type catalogue: (type name, type information) pairs in the order added.
class TEventTypeList : public QObject {
    Q_OBJECT
public:
    std::vector<std::pair<QString, PTypeInfo>> Items;
};

// The 45 fields, in declaration order, and the targets. The main window carries one; the dialogs
// write their results into it before they close, and the command that opened them reads them.
struct TWizardState {
    TWizardState() = default;
    TWizardState(const TWizardState&) = delete;
    TWizardState& operator=(const TWizardState&) = delete;

    bool FModified = false;
    QString FDefDir;
    QString FDefFileName;
    QString FUnitName;
    TDecType FAccessorType = dtIntVariable;
    QString FInheritedCallArgs;
    QString FEventCallArgs;
    std::unique_ptr<TTable> FTable;
    QString FAncestorName;
    QString FPaletteName;
    QString FCompClassName;
    QString FUnitFileName;
    TClass FAncestorClass = nullptr;
    bool FPropPointer = false;
    bool FPropArray = false;
    bool FPropReadOnly = false;
    bool FPropReadMethod = false;
    bool FPropWriteMethod = false;
    bool FPropStored = false;
    QString FPropName;
    QString FPropDataType;
    QString FPropDefault;
    QString FEventName;
    QString FEventType;
    QString FEventParams;
    QString FEventHandler;
    bool FOverrideEvent = false;
    bool FInheritedEvent = false;
    bool FStdEvent = false;
    std::unique_ptr<TEventTypeList> FEventTypes;
    bool FParamsFromType = true;
    QString FMethodName;
    QString FMethodParams;
    QString FMethodReturnType;
    int FMethodKind = 0;
    int FMethodAccess = 0;
    bool FMethodAbstract = false;
    bool FMethodOverride = false;
    QString FMsgName;
    QString FMsgType;
    int FMsgConst = 0;
    int FMaxMsgConst = 0;
    bool FMsgConstDisabled = false;
    QString FCompDefDir;
    QString FCompUnitDir;

    // The class library the project's unit is written for; kept in the class record.
    TTarget FTarget = tgVcl;
    // The class library New Project proposes; a host that knows its IDE's library sets it.
    TTarget FNewTarget = tgVcl;
};
