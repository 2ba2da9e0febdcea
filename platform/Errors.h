#pragma once

#include <QString>

#include <stdexcept>

// Base of every error the wizard raises and reports by its message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Raised by the table engine; carries the engine's own message.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The message of any exception, as an error box would show it.
QString ExceptionMessage(const std::exception& e);

// Inside a catch block: the message of the exception being handled; for one that is no
// std::exception, `unknown` (a generic text by default). Guards that report what escaped a handler
// catch everything and show this, since an exception must never unwind through the event loop.
QString
CurrentExceptionMessage(const QString& unknown = QStringLiteral("An unexpected error occurred."));
