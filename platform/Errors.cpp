/*
 * Turns a caught exception into its message, rethrowing the one in flight to learn its type.
 */
#include "platform/Errors.h"

#include <exception>

QString ExceptionMessage(const std::exception& e) {
    if (auto* k = dynamic_cast<const Exception*>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}

QString CurrentExceptionMessage(const QString& unknown) {
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block nothing is being handled, so the text is empty.
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return unknown;
    }
}
