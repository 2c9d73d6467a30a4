// The simple message box. It is modal: the call returns when the user closes the box, while
// timers and paints go on underneath. Its title is the application's title. Ctrl+C inside a
// message or error box copies the box's text to the clipboard.
#pragma once

#include <string>

// Shows a Windows-1251 text with an OK button.
void ShowMessage(const std::string &text);
