#include "window/dialogs.h"

#include "fonts/cp1251.h"
#include "window/application.h"
#include "window/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>

#include <string>

namespace {

// The text of the box on screen; boxes nest (an error box over a message box), so each call
// restores the one it covered.
const std::string *g_ShownText = nullptr;

int CopyShownText(int event) {
  if (event != FL_SHORTCUT || !g_ShownText || !Fl::modal())
    return 0;
  if (!(Fl::event_state() & FL_CTRL) || Fl::event_key() != 'c')
    return 0;
  Fl::copy(g_ShownText->data(), static_cast<int>(g_ShownText->size()), 1);
  return 1;
}

} // namespace

void RunMessageBox(TMessageBoxKind kind, const std::string &utf8Text) {
  // Once the program is quitting a box would only hold it up.
  if (Application && Application->Terminated())
    return;
  static const bool prepared = [] {
    Fl::add_handler(CopyShownText);
    // A message is acknowledged, not closed: the button says OK.
    fl_close = "OK";
    return true;
  }();
  (void)prepared;
  const std::string title = Application ? Cp1251ToUtf8(Application->Title()) : std::string();
  fl_message_title(title.c_str());

  const std::string *covered = g_ShownText;
  g_ShownText = &utf8Text;
  if (kind == TMessageBoxKind::mbError)
    fl_alert("%s", utf8Text.c_str());
  else
    fl_message("%s", utf8Text.c_str());
  g_ShownText = covered;
}

void ShowMessage(const std::string &text) { RunMessageBox(TMessageBoxKind::mbInformation, Cp1251ToUtf8(text)); }

bool OpenPictureDialog(std::string &fileName) {
  const char *chosen = fl_file_chooser("Open picture", "Pictures (*.{bmp,dib,png,jpg,jpeg,tga,gif})", nullptr, 0);
  if (!chosen)
    return false;
  fileName = Utf8ToCp1251(chosen);
  return true;
}

std::string InputBox(const std::string &caption, const std::string &prompt, const std::string &value) {
  fl_message_title(Cp1251ToUtf8(caption).c_str());
  const char *entered = fl_input("%s", Cp1251ToUtf8(value).c_str(), Cp1251ToUtf8(prompt).c_str());
  return entered ? Utf8ToCp1251(entered) : value;
}
