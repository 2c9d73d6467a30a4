// The simple message box. It is modal: the call returns when the user closes the box, while
// timers and paints go on underneath. Its title is the application's title. Ctrl+C inside a
// message or error box copies the box's text to the clipboard.
#pragma once

#include <string>

// Shows a Windows-1251 text with an OK button.
void ShowMessage(const std::string &text);

// The open-picture dialog: true, with fileName set, when the user chose a file.
bool OpenPictureDialog(std::string &fileName);

// A one-line input box with a caption, a prompt and a starting value (Windows-1251 texts):
// the text in the box when the user confirms, value itself when the user cancels.
std::string InputBox(const std::string &caption, const std::string &prompt, const std::string &value);
