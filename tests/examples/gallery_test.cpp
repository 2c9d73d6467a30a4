// The gallery program, run on its own scene and on bad input.
#include "pictures/bitmap.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>

namespace {

// Status stays -1 unless the program exited normally, so a run killed by a signal fails every
// status check below.
struct TRun {
  int Status = -1;
  std::string Errors;
};

// Runs the gallery with arguments (already quoted for the shell) and collects its exit
// status and standard error.
TRun RunGallery(const TScratchFolder &scratch, const std::string &arguments) {
  // Every run in one scratch folder writes standard error to this same file, so Errors holds only
  // the latest run's output.
  const std::string errors = scratch.File("gallery-stderr.txt");
  // The program path is quoted here, but the arguments go to the shell as given, which is why
  // callers build them with Quoted.
  const std::string command = std::string("'") + TITLEFLY_GALLERY + "' " + arguments + " 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  TRun run;
  // std::system returns a wait status, not the exit code; WEXITSTATUS extracts the code only when
  // WIFEXITED confirms a normal exit.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  run.Errors = text.str();
  return run;
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// Counts newline characters, so a message ending in one newline counts 1, while one with no
// trailing newline counts 0.
int Lines(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

} // namespace

TEST(Gallery, DrawsItsSceneToAPictureOfTheAskedSize) {
  const TScratchFolder scratch;
  const std::string output = scratch.File("gallery-test.png");
  const TRun run = RunGallery(scratch, Quoted(TITLEFLY_GALLERY_SCENE) + " " + Quoted(output) + " --size 800x450");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Errors, "");
  TBitmap picture;
  picture.LoadFromFile(output);
  ASSERT_EQ(picture.Width(), 800);
  ASSERT_EQ(picture.Height(), 450);
  // Not blank: the background and a good many colours of lit objects.
  std::set<std::tuple<int, int, int>> colours;
  // Counts pixels whose first three bytes equal the top-left pixel's, which is taken as the
  // background colour.
  int background = 0;
  const std::uint8_t *corner = picture.ScanLine(0);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t *row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      // Each pixel starts BytesPerPixel bytes after the previous one; only its first three bytes
      // are compared, so any fourth byte is ignored.
      const std::uint8_t *p = row + x * picture.BytesPerPixel();
      colours.insert({p[0], p[1], p[2]});
      background += p[0] == corner[0] && p[1] == corner[1] && p[2] == corner[2];
    }
  }
  // Of the 360000 pixels, the background must cover more than a quarter (90000) and fewer than
  // nine tenths (324000).
  EXPECT_GT(colours.size(), 100u);
  EXPECT_LT(background, 800 * 450 * 9 / 10);
  EXPECT_GT(background, 800 * 450 / 4);
}

TEST(Gallery, RefusesBadInputWithOneLineAndStatusTwo) {
  const TScratchFolder scratch;
  // The folder path serves as a prefix for plain concatenation, so it is expected to end in a
  // separator.
  const std::string dir = scratch.File("");
  std::ofstream(dir + "broken.txt") << "object Gallery: TGalleryScene\n  object Stage: TGLStage\n    Nonsense = 1\n";
  std::ofstream(dir + "empty.txt") << "object Gallery: TGalleryScene\nend\n";
  const std::string scene = Quoted(TITLEFLY_GALLERY_SCENE);
  struct Case {
    std::string Arguments;
    const char *Message;
  };
  // Each case pairs shell-ready arguments with a substring that the single error line must
  // contain.
  const Case cases[] = {
      {Quoted(dir + "missing.txt") + " " + Quoted(dir + "out.png"), "missing.txt"},
      {Quoted(dir + "broken.txt") + " " + Quoted(dir + "out.png"), "Line 3: "},
      {Quoted(dir + "empty.txt") + " " + Quoted(dir + "out.png"), "no TGLStageViewer"},
      {scene + " " + Quoted(dir + "no-such-folder/out.png"), "Cannot create file"},
      {scene + " " + Quoted(dir + "out.jpg"), "must be a .png file"},
      {scene + " " + Quoted(dir + "out.png") + " --size 0x10", "invalid width: '0'"},
      {scene, "usage: gallery SCENE.txt OUT.png [--size WxH]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = RunGallery(scratch, c.Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(Lines(run.Errors), 1) << run.Errors;
    EXPECT_TRUE(run.Errors.starts_with("gallery: ")) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
  }
  // No failing run may leave an output picture behind, even those that read the scene before
  // failing.
  EXPECT_FALSE(std::filesystem::exists(dir + "out.png"));
}
