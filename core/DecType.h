#pragma once

// A record holds both its kind and its image index (ImgIndex); most readers of one need the other.
#include "core/ImageIndexes.h"

#include <array>

// The declaration kinds stored in a record's DeclareType.
enum TDecType : int {
    dtIntVariable = 0,
    dtProperty = 1,
    dtAReadMethod = 2,
    dtAWriteMethod = 3,
    dtNReadMethod = 4,
    dtNWriteMethod = 5,
    dtEvent = 6,
    dtMethod = 7,
    dtMsgHandler = 8,
    dtConstructor = 9,
    dtDestructor = 10,
    dtInheritedProp = 11,
    dtInheritedEvent = 12,
    dtInheritedMethod = 13,
    dtOverrideMsg = 14,
    dtRegister = 15,
    dtConstant = 16,
    dtType = 17,
    dtLoaded = 18,
};

// Parent of the type records, which the tree never shows.
constexpr int TypeRecordParent = 10000;

// The class's four section folders, in the order they stand under the class record.
enum class TSection { Private, Protected, Public, Published };
inline constexpr std::array<TSection, 4> AllSections{TSection::Private, TSection::Protected,
                                                     TSection::Public, TSection::Published};
