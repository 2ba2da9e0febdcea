#include "platform/Errors.h"

QString ExceptionMessage(const std::exception& e) {
    if (auto* k = dynamic_cast<const Exception*>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}
