// The program's one main window, Form1: caption "Form1", opened maximized over restored
// bounds 208, 120, 783 x 538, with a menu bar whose only command, "&About", shows who made
// the program. Below the menu an OpenGL viewer covers the whole client area and shows the
// title scene through GLCamera1.
//
// The window is made from its description (main_window_description.txt, compiled into the
// program); the fields below name the components it creates and do not own them. The six
// timers play the animation: each moves the scene a step per tick and hands over to the next;
// the last one ends the program.
#pragma once

#include "window/form.h"

#include <cstdint>
#include <string_view>

class TCube;
class TGLCamera;
class TGLLightSource;
class TGLNavigator;
class TGLStage;
class TGLStageViewer;
class TMainMenu;
class TMenuItem;
class TMesh;
class TPersistent;
class TSpaceText;
class TTimer;

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent *owner);

  TGLStage *GLStage1 = nullptr;
  TGLStageViewer *GLStageViewer1 = nullptr;
  TGLCamera *GLCamera1 = nullptr;
  TGLLightSource *GLLightSource1 = nullptr;
  TSpaceText *SpaceText1 = nullptr;
  TGLNavigator *GLNavigator1 = nullptr;
  TTimer *Timer1 = nullptr;
  TSpaceText *SpaceText2 = nullptr;
  TSpaceText *SpaceText3 = nullptr;
  TSpaceText *SpaceText4 = nullptr;
  TMesh *Mesh1 = nullptr;
  TGLNavigator *GLNavigator2 = nullptr;
  TGLLightSource *GLLightSource2 = nullptr;
  TTimer *Timer2 = nullptr;
  TTimer *Timer3 = nullptr;
  TTimer *Timer4 = nullptr;
  TTimer *Timer5 = nullptr;
  TTimer *Timer6 = nullptr;
  TCube *Cube1 = nullptr;
  TMainMenu *MainMenu1 = nullptr;
  TMenuItem *About1 = nullptr;

  void FormCreate(TPersistent *sender);
  void Timer1Timer(TPersistent *sender);
  void Timer2Timer(TPersistent *sender);
  void Timer3Timer(TPersistent *sender);
  void Timer4Timer(TPersistent *sender);
  void Timer5Timer(TPersistent *sender);
  void Timer6Timer(TPersistent *sender);
  void About1Click(TPersistent *sender);
};

extern TForm1 *Form1;

// The animation's tick counter, counted by Timer5 and Timer6.
extern std::int32_t TickCounter;

// The description of Form1, as compiled into the program.
std::string_view MainWindowDescription();

// Registers every class the description names.
void RegisterMainWindowClasses();
