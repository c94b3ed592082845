#pragma once

#include <exception>

namespace korvel {

class NumberedError;

// The error report box: a message box with the error's description, titled "Error at: " + its
// source, with only an OK button and no icon. Errors while showing it are ignored.
void ShowErrorReport(const NumberedError &error);
// The same for any other exception (its text as description, the program as source).
void ShowErrorReport(const std::exception &error);

} // namespace korvel
