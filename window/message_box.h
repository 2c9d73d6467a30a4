// The one modal box behind ShowMessage and the error box, so that both share the title,
// the OK button and the Ctrl+C copy of their text.
#pragma once

#include <string>

enum class TMessageBoxKind { mbInformation, mbError };

// Shows UTF-8 text and returns when the user closes the box or the application terminates;
// shows nothing once the application has terminated.
void RunMessageBox(TMessageBoxKind kind, const std::string &utf8Text);
