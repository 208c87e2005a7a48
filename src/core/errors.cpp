/*
 * Gives failures their text form, letting an OrvException choose its own.
 */
#include "core/errors.h"

std::string errorText(const std::exception& e) {
    if (auto orv = dynamic_cast<const OrvException*>(&e))
        return orv->textForm();
    return std::string("Exception: ") + e.what();
}

std::string errorText(std::exception_ptr e) {
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return errorText(ex);
    } catch (...) {
        return "Exception: unknown failure";
    }
}

std::string stripExceptionPrefix(std::string text) {
    static const std::string prefix = "Exception: ";
    // Searching again from the same position catches repeated prefixes: "Exception: Exception: x"
    // becomes "x".
    for (auto pos = text.find(prefix); pos != std::string::npos; pos = text.find(prefix, pos))
        text.erase(pos, prefix.size());
    return text;
}
