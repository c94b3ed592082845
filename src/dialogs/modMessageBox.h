#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

// The module functions of the operator boxes. Each creates its box, shows it modally (the
// event loop keeps running), releases it and returns its answer. A missing style word is 0
// (OK); a missing title is the program's executable name.

// Result code 1 to 7 of the button pressed; 0 when CloseMessageBox closed the box.
int16_t ShowMessageBox(const std::string &text, std::optional<int16_t> style = std::nullopt,
                       std::optional<std::string> title = std::nullopt);
// The resulting text of the input box.
std::string ShowInputBox(const std::string &text, std::optional<int16_t> style = std::nullopt,
                         std::optional<std::string> title = std::nullopt);

// Close the open box of that kind, if any.
void CloseMessageBox();
void CloseInputBox();

// Touch sizing of each kind of box (false until set; start-up sets both).
void SetMessageBoxTouch(bool touch);
void SetInputBoxTouch(bool touch);
bool MessageBoxTouch();
bool InputBoxTouch();

} // namespace korvel
