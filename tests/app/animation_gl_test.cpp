// The whole animation, tick by tick, each tick followed by its frame, as the program plays it.
#include "title_fixture.h"

#include "objects/cube.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "window/timer.h"

#include <gtest/gtest.h>

namespace {

// Only x, y and z are compared, with a tolerance of 1e-4.
void ExpectPoint(const TVector4 &actual, float x, float y, float z) {
  EXPECT_NEAR(actual[0], x, 1e-4f);
  EXPECT_NEAR(actual[1], y, 1e-4f);
  EXPECT_NEAR(actual[2], z, 1e-4f);
}

} // namespace

TEST(TitleScene, TheDescriptionMakesTheSceneInItsOrder) {
  TTitleFixture title;
  TForm1 &form = *title.Form;
  TGLStage &scene = *form.GLStage1;
  // The children must appear in this order, as listed in the description, not grouped by type.
  const std::vector<TGLBaseSceneObject *> expected = {form.GLLightSource1, form.SpaceText1, form.SpaceText2,
                                                      form.SpaceText3,     form.SpaceText4, form.Mesh1,
                                                      form.GLLightSource2, form.Cube1};
  ASSERT_EQ(scene.ObjectsRoot().ChildCount(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(scene.ObjectsRoot().Child(i), expected[static_cast<std::size_t>(i)]) << i;
  ASSERT_EQ(scene.CamerasRoot().ChildCount(), 1);
  // Light ids are handed out in creation order, starting at GL_LIGHT0.
  EXPECT_EQ(form.GLLightSource1->LightId(), GL_LIGHT0);
  EXPECT_EQ(form.GLLightSource2->LightId(), GL_LIGHT0 + 1u);
  EXPECT_TRUE(form.Timer1->Enabled());
  for (TTimer *timer : {form.Timer2, form.Timer3, form.Timer4, form.Timer5, form.Timer6})
    EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(form.Mesh1->Visible());
  EXPECT_EQ(form.SpaceText1->Text(), "\xD6");
  EXPECT_EQ(form.SpaceText3->Text(), "\xC8\xCC\xC5\xCB\xC0\xCD");
  // Start-up adjustments: the camera moved, the mesh tilted.
  ExpectPoint(form.GLCamera1->Position().Values(), 2, 2, 1);
  // Direction and up stay unit length and perpendicular: 0.2419²+0.9703²≈1, and
  // −0.2419·0.9703+0.9703·0.2419=0.
  ExpectPoint(form.Mesh1->Direction().Values(), -0.2419219f, 0, 0.9702957f);
  ExpectPoint(form.Mesh1->Up().Values(), 0.9702957f, 0, 0.2419219f);
  // Three texts share one glyph set, the big letter has its own.
  ASSERT_EQ(SharedFontManager().Count(), 2);
  // Four texts hold references, split over two entries, so the refcounts sum to 4.
  EXPECT_EQ(SharedFontManager().Entry(0).RefCount + SharedFontManager().Entry(1).RefCount, 4);
}

TEST(TitleScene, TheTimersHandOverAndTheProgramEndsOnce) {
  TTitleFixture title;
  TForm1 &form = *title.Form;
  // Timer1 fires 19 times before it disables itself and enables Timer2.
  for (int tick = 1; tick <= 19; ++tick)
    EXPECT_EQ(title.Step(), form.Timer1);
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_TRUE(form.Timer2->Enabled());
  EXPECT_EQ(form.SpaceText1->Position().Z(), -2.0f);
  for (int tick = 0; tick < 10; ++tick)
    EXPECT_EQ(title.Step(), form.Timer2);
  for (int tick = 0; tick < 10; ++tick)
    EXPECT_EQ(title.Step(), form.Timer3);
  for (int tick = 0; tick < 18; ++tick)
    EXPECT_EQ(title.Step(), form.Timer4);
  EXPECT_FALSE(form.Mesh1->Visible());
  // This is Timer4's 19th tick, the one that shows the mesh and hands over to Timer5.
  EXPECT_EQ(title.Step(), form.Timer4);
  EXPECT_TRUE(form.Mesh1->Visible()) << "on the tick that enables Timer5";
  EXPECT_TRUE(form.Timer5->Enabled());
  EXPECT_EQ(form.GLCamera1->TargetObject(), form.SpaceText1);

  EXPECT_EQ(title.Step(), form.Timer5);
  ExpectPoint(form.GLCamera1->Position().Values(), 1.5727f, 2.0f, 1.1100f);
  for (int tick = 2; tick <= 80; ++tick)
    EXPECT_EQ(title.Step(), form.Timer5);
  // TickCounter equals the number of Timer5 ticks so far. After 170 Timer6 ticks it reaches 250.
  EXPECT_EQ(TickCounter, 80);
  EXPECT_FALSE(form.Timer5->Enabled());
  ExpectPoint(form.GLCamera1->Position().Values(), 4.1281f, 2.0f, -2.4639f);

  int ticks = 0;
  // The 1000-tick bound stops the loop if the application never terminates.
  while (!title.Application.Terminated() && ticks < 1000) {
    EXPECT_EQ(title.Step(), form.Timer6);
    ++ticks;
  }
  EXPECT_EQ(ticks, 170);
  EXPECT_EQ(TickCounter, 250);
  // One tick more moves the camera and does not terminate again.
  title.Step();
  EXPECT_EQ(TickCounter, 251);
}

TEST(TitleScene, AMissingFloorPictureIsReportedAndTheFloorStaysPlain) {
  // The tests run where no files/1.bmp is.
  TTitleFixture title;
  ASSERT_EQ(title.Errors.size(), 1u);
  // rfind with position 0 only matches at the start, so this is a prefix check that leaves the
  // line number open.
  EXPECT_EQ(title.Errors[0].rfind("Could not open file: files\\1.bmp (GLTexture, line ", 0), 0u) << title.Errors[0];
  EXPECT_TRUE(title.Form->Cube1->Material().Texture().Disabled());
}
