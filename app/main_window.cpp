#include "app/main_window.h"

#include "platform/dialogs.h"
#include "platform/menus.h"
#include "scene/camera.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"

TForm1 *Form1 = nullptr;

namespace {

// Windows-1251 bytes of "ЦАВ ОРЦИМЕЛАН , 2026", the blank before the comma included.
constexpr char kAboutText[] = "\xD6\xC0\xC2 \xCE\xD0\xD6\xC8\xCC\xC5\xCB\xC0\xCD , 2026";

} // namespace

TForm1::TForm1(TComponent *owner) : TForm(owner) {
  SetName("Form1");
  SetCaption("Form1");
  SetBounds(208, 120, 783, 538);
  SetWindowState(TWindowState::wsMaximized);

  GLStage1 = CreateComponent<TGLStage>();
  GLStage1->SetName("GLStage1");
  GLCamera1 = CreateComponent<TGLCamera>();
  GLCamera1->SetName("GLCamera1");
  GLStage1->CamerasRoot().AttachChild(GLCamera1);
  GLStageViewer1 = CreateComponent<TGLStageViewer>();
  GLStageViewer1->SetName("GLStageViewer1");
  GLStageViewer1->SetCamera(GLCamera1);
  GLStageViewer1->DisplayOptions().SetFullScreen(true);
  // What the end of reading a description does: display options, then the window.
  GLStageViewer1->Loaded();

  MainMenu1 = CreateComponent<TMainMenu>();
  MainMenu1->SetName("MainMenu1");
  About1 = CreateComponent<TMenuItem>();
  About1->SetName("About1");
  About1->SetCaption("&About");
  About1->OnClick = [this](TPersistent *sender) { About1Click(sender); };
  MainMenu1->Items().Add(About1);
  SetMenu(MainMenu1);
}

void TForm1::About1Click(TPersistent *) { ShowMessage(kAboutText); }
