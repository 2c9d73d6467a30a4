// The program's one main window, Form1: caption "Form1", opened maximized over restored
// bounds 208, 120, 783 x 538, with a menu bar whose only command, "&About", shows who made
// the program. Below the menu an OpenGL viewer covers the whole client area and shows the
// scene GLStage1 through GLCamera1.
//
// The application owns the window; the window owns every component on it. The fields below
// name those components for the handlers and do not own them.
#pragma once

#include "platform/form.h"

class TGLCamera;
class TGLStage;
class TGLStageViewer;
class TMainMenu;
class TMenuItem;
class TPersistent;

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent *owner);

  TGLStage *GLStage1 = nullptr;
  TGLCamera *GLCamera1 = nullptr;
  TGLStageViewer *GLStageViewer1 = nullptr;
  TMainMenu *MainMenu1 = nullptr;
  TMenuItem *About1 = nullptr;

  void About1Click(TPersistent *sender);
};

extern TForm1 *Form1;
