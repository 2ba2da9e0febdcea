/*
 * Gives tests direct access to the main window's wizard state: a macro generates one accessor per
 * field, and each returns a reference into what F.State() yields, so the same call reads the field
 * or assigns to it.
 */
#pragma once

#include "wizard/frmKiv.h"

// Reads and seeds the main window's wizard state from tests.
struct TfrmMainProbe {
    // Only a reference is held, so the form must outlive the probe. What an accessor returns
    // refers into the form's state, which is why a temporary probe is enough, as in
    // TfrmMainProbe{form}.FTable() = std::move(table).
    TfrmMain& F;
// The argument names both the accessor and the state member, so an entry has to match a member's
// spelling exactly or the header stops compiling.
#define KIV2_PROBE(name)                                                                           \
    auto& name() {                                                                                 \
        return F.State().name;                                                                     \
    }
    KIV2_PROBE(FModified)
    KIV2_PROBE(FDefDir)
    KIV2_PROBE(FDefFileName)
    KIV2_PROBE(FUnitName)
    KIV2_PROBE(FAccessorType)
    KIV2_PROBE(FInheritedCallArgs)
    KIV2_PROBE(FEventCallArgs)
    KIV2_PROBE(FTable)
    KIV2_PROBE(FAncestorName)
    KIV2_PROBE(FPaletteName)
    KIV2_PROBE(FCompClassName)
    KIV2_PROBE(FUnitFileName)
    KIV2_PROBE(FAncestorClass)
    KIV2_PROBE(FPropPointer)
    KIV2_PROBE(FPropArray)
    KIV2_PROBE(FPropReadOnly)
    KIV2_PROBE(FPropReadMethod)
    KIV2_PROBE(FPropWriteMethod)
    KIV2_PROBE(FPropStored)
    KIV2_PROBE(FPropName)
    KIV2_PROBE(FPropDataType)
    KIV2_PROBE(FPropDefault)
    KIV2_PROBE(FEventName)
    KIV2_PROBE(FEventType)
    KIV2_PROBE(FEventParams)
    KIV2_PROBE(FEventHandler)
    KIV2_PROBE(FOverrideEvent)
    KIV2_PROBE(FInheritedEvent)
    KIV2_PROBE(FStdEvent)
    KIV2_PROBE(FEventTypes)
    KIV2_PROBE(FParamsFromType)
    KIV2_PROBE(FMethodName)
    KIV2_PROBE(FMethodParams)
    KIV2_PROBE(FMethodReturnType)
    KIV2_PROBE(FMethodKind)
    KIV2_PROBE(FMethodAccess)
    KIV2_PROBE(FMethodAbstract)
    KIV2_PROBE(FMethodOverride)
    KIV2_PROBE(FMsgName)
    KIV2_PROBE(FMsgType)
    KIV2_PROBE(FMsgConst)
    KIV2_PROBE(FMaxMsgConst)
    KIV2_PROBE(FMsgConstDisabled)
    KIV2_PROBE(FCompDefDir)
    KIV2_PROBE(FCompUnitDir)
    KIV2_PROBE(FTarget)
#undef KIV2_PROBE
    bool FTreeSortByCaption() const {
        // Written by hand because the value comes from a method of the form instead of a State()
        // member. It is returned by value, so tests can read it but not set it.
        return F.TreeSortByCaption();
    }
};
