/*
 * Builds the main window from its compiled description, looks up each component by name and class,
 * attaches the handlers and builds the About menu in code. The animation is a relay of six timers.
 * Timers 1 to 4 each fly one text forward and then enable the next timer, and Timer4 also shows
 * the mesh and aims the camera. Timer5 orbits the camera and Timer6 moves it and then ends the
 * program, both counting TickCounter, which FormCreate resets.
 */
#include "app/main_window.h"
#include "app/start_files.h"

#include "components/classregistry.h"
#include "components/description.h"
#include "navigation/navigation_classes.h"
#include "navigation/navigator.h"
#include "objects/cube.h"
#include "objects/engine_classes.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "platform/exception.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/dialogs.h"
#include "window/menus.h"
#include "window/timer.h"

TForm1 *Form1 = nullptr;
// The counter is not reset between Timer5 and Timer6, so Timer6 runs from tick 81 to tick 250,
// which is 170 ticks.
std::int32_t TickCounter = 0;

namespace {

// Windows-1251 bytes of "ЦАВ ОРЦИМЕЛАН , 2026", the blank before the comma included.
constexpr char kAboutText[] = "\xD6\xC0\xC2 \xCE\xD0\xD6\xC8\xCC\xC5\xCB\xC0\xCD , 2026";

// The component of the description named name, of class T.
template <class T> T *Named(TComponent &form, const char *name) {
  // A component that exists but is of another class also gives null, and throws the same message.
  auto *component = dynamic_cast<T *>(form.FindComponent(name));
  if (!component)
    throw Exception(std::string("The description of Form1 has no ") + name);
  return component;
}

} // namespace

void RegisterMainWindowClasses() {
  RegisterEngineClasses();
  RegisterNavigationClasses();
  RegisterClass<TTimer>();
  RegisterClass<TForm1>();
}

TForm1::TForm1(TComponent *owner) : TForm(owner) {
  SetName("Form1");
  // The description must be read before any lookup, since every name is found in what it creates.
  ReadDescription(MainWindowDescription(), *this);
  GLStage1 = Named<TGLStage>(*this, "GLStage1");
  GLStageViewer1 = Named<TGLStageViewer>(*this, "GLStageViewer1");
  GLCamera1 = Named<TGLCamera>(*this, "GLCamera1");
  GLLightSource1 = Named<TGLLightSource>(*this, "GLLightSource1");
  SpaceText1 = Named<TSpaceText>(*this, "SpaceText1");
  GLNavigator1 = Named<TGLNavigator>(*this, "GLNavigator1");
  Timer1 = Named<TTimer>(*this, "Timer1");
  SpaceText2 = Named<TSpaceText>(*this, "SpaceText2");
  SpaceText3 = Named<TSpaceText>(*this, "SpaceText3");
  SpaceText4 = Named<TSpaceText>(*this, "SpaceText4");
  Mesh1 = Named<TMesh>(*this, "Mesh1");
  GLNavigator2 = Named<TGLNavigator>(*this, "GLNavigator2");
  GLLightSource2 = Named<TGLLightSource>(*this, "GLLightSource2");
  Timer2 = Named<TTimer>(*this, "Timer2");
  Timer3 = Named<TTimer>(*this, "Timer3");
  Timer4 = Named<TTimer>(*this, "Timer4");
  Timer5 = Named<TTimer>(*this, "Timer5");
  Timer6 = Named<TTimer>(*this, "Timer6");
  Cube1 = Named<TCube>(*this, "Cube1");

  // The handlers the description names.
  OnCreate = [this](TPersistent *sender) { FormCreate(sender); };
  // The timer handlers are attached after the lookups, which have already thrown if a timer is
  // missing.
  Timer1->OnTimer = [this](TPersistent *sender) { Timer1Timer(sender); };
  Timer2->OnTimer = [this](TPersistent *sender) { Timer2Timer(sender); };
  Timer3->OnTimer = [this](TPersistent *sender) { Timer3Timer(sender); };
  Timer4->OnTimer = [this](TPersistent *sender) { Timer4Timer(sender); };
  Timer5->OnTimer = [this](TPersistent *sender) { Timer5Timer(sender); };
  Timer6->OnTimer = [this](TPersistent *sender) { Timer6Timer(sender); };

  // The menu is not part of the description and is created here.
  MainMenu1 = CreateComponent<TMainMenu>();
  MainMenu1->SetName("MainMenu1");
  About1 = CreateComponent<TMenuItem>();
  About1->SetName("About1");
  About1->SetCaption("&About");
  About1->OnClick = [this](TPersistent *sender) { About1Click(sender); };
  MainMenu1->Items().Add(About1);
  SetMenu(MainMenu1);
}

void TForm1::FormCreate(TPersistent *) {
  TickCounter = 0;
  GLNavigator2->Tilt(-14.0f);
  GLStageViewer1->SetBackgroundColor(clBlack);
  GLCamera1->Position().SetZ(1.0f);
  // The texture is enabled only after its image has loaded; a load that throws leaves it as it
  // was.
  Cube1->Material().Texture().Image().LoadImageFromFile(StartFileName("files\\1.bmp"));
  Cube1->Material().Texture().SetDisabled(false);
}

// Each step is added in double precision and stored back as a single.
namespace {
void MoveZ(TGLCoordinates &position, double step) {
  position.SetZ(static_cast<float>(static_cast<double>(position.Z()) + step));
}

// One step of a text's flight; once it is no longer in front of z = -2 the current timer hands
// over to the next one. True on that tick.
bool FlyIn(TSpaceText &text, double step, TTimer &current, TTimer &next) {
  MoveZ(text.Position(), step);
  // A text at z = -12 moving 5 a tick reaches -7 and then -2. Since -2 is not below -2, the second
  // tick hands over.
  if (text.Position().Z() < -2.0f)
    return false;
  // Disabling the current timer first stops a later tick from moving the text again.
  current.SetEnabled(false);
  next.SetEnabled(true);
  return true;
}
} // namespace

void TForm1::Timer1Timer(TPersistent *) { FlyIn(*SpaceText1, 5.0, *Timer1, *Timer2); }

void TForm1::Timer2Timer(TPersistent *) { FlyIn(*SpaceText2, 10.0, *Timer2, *Timer3); }

void TForm1::Timer3Timer(TPersistent *) { FlyIn(*SpaceText3, 10.0, *Timer3, *Timer4); }

void TForm1::Timer4Timer(TPersistent *) {
  // The mesh and the camera's target change only on the tick of the handover.
  if (FlyIn(*SpaceText4, 5.0, *Timer4, *Timer5)) {
    Mesh1->SetVisible(true);
    GLCamera1->SetTargetObject(SpaceText1);
  }
}

void TForm1::Timer5Timer(TPersistent *) {
  ++TickCounter;
  GLCamera1->OrbitTarget(0, static_cast<float>(static_cast<double>(GLCamera1->Position().Y()) - 10.0));
  // The comparison is for equality: counting from 0, the 80th tick switches over once.
  if (TickCounter == 80) {
    Timer5->SetEnabled(false);
    Timer6->SetEnabled(true);
  }
}

void TForm1::Timer6Timer(TPersistent *) {
  ++TickCounter;
  MoveZ(GLCamera1->Position(), 5.0);
  // 250 counts Timer5's 80 ticks too, because the counter is shared.
  if (TickCounter == 250)
    Application->Terminate();
}

void TForm1::About1Click(TPersistent *) { ShowMessage(kAboutText); }
