#pragma once

#include <exception>
#include <string>

// Every failure the system raises derives from OrvException and carries a message.
// Its text form is "Exception: " + message; network and time-out failures keep the
// transport's own wording instead.
//
// One rule for failure text, everywhere:
// - Stored: a holder whose load "never fails" keeps errorText() of the failure. The catalogue
//   holders keep it whole ("Exception: Server returned 500"); the configuration and connection
//   holders keep it through stripExceptionPrefix(). Where a screen has a text of its own for a
//   failure (a wrong password, a playback failure) that text is built where the failure is caught,
//   from errorText(), and stored instead.
// - Shown: what the holder stores, as it stands; QML never rewrites a failure's text.
// - Logged: only failures dropped on purpose (nothing stores them), through logDroppedFailure()
//   and a category of core/logging.h that is off by default. Messages are built without
//   credentials (transport texts are redacted by the HTTP client), so stored, shown and logged
//   texts never carry a password or a stream address.
class OrvException : public std::exception {
public:
    explicit OrvException(std::string message) : _message(std::move(message)) {}
    const std::string& message() const { return _message; }
    const char* what() const noexcept override { return _message.c_str(); }
    virtual std::string textForm() const { return "Exception: " + _message; }

private:
    std::string _message;
};

// A failure of the transport: connection refused, closed, host not found. Never carries credentials.
class NetworkException : public OrvException {
public:
    using OrvException::OrvException;
    std::string textForm() const override { return message(); }
};

// No complete answer arrived within the request's time limit.
class TimeoutException : public NetworkException {
public:
    using NetworkException::NetworkException;
};

// The text form of any failure, as shown to the user.
std::string errorText(const std::exception& e);
std::string errorText(std::exception_ptr e);

// Removes every occurrence of "Exception: " (what the configuration and connection holders show).
std::string stripExceptionPrefix(std::string text);
