#pragma once

#include <exception>
#include <string>

// Every failure the system raises derives from OrvException and carries a message.
// Its text form is "Exception: " + message; network and time-out failures keep the
// transport's own wording instead.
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
