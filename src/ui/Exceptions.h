#pragma once
// Failures inside commands travel as exceptions carrying a German message; the command guard shows
// the message in an error box and the program goes on.

#include <QString>
#include <exception>
#include <functional>

class Exception : public std::exception {
public:
    explicit Exception(QString Message) : FMessage(std::move(Message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Reading or writing a file failed.
class EFileError : public Exception {
    using Exception::Exception;
};

// The message of any exception, as the user should read it.
QString ExceptionMessage(const std::exception& E);

// Shows an error box with the exception's message and an OK button (the default error display).
void ShowException(const std::exception& E);

// Runs a command; an exception that escapes it is shown by the default error display.
// Returns false when the command failed.
bool RunGuarded(const std::function<void()>& Command);
