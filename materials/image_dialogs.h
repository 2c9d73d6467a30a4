// The two dialogs through which a user edits a texture image: the open-picture dialog and the
// one-line input box.
//
// The engine does not depend on the window toolkit; the window layer installs the dialogs here
// at start. Until it does (and in tests that install none) editing an image changes nothing,
// as if the user had cancelled.
#pragma once

#include <functional>
#include <string>

struct TImageDialogs {
  // Asks for a picture file; true with fileName set when the user confirmed.
  std::function<bool(std::string &fileName)> OpenPicture;
  // Shows caption, prompt and value in a one-line input box; returns the text in the box when
  // confirmed and value itself when cancelled.
  std::function<std::string(const std::string &caption, const std::string &prompt, const std::string &value)> InputBox;
};

// The process-wide dialogs.
TImageDialogs &ImageDialogs();
