// Hostile scene descriptions through the gallery, as someone runs it on a scene they
// downloaded: read, then one frame at 64 x 64. Each ends with a picture (and the warnings the
// budgets give) or with the exact refusal, never a crash, a hang or runaway memory. The small
// cases are files of the description fuzz corpus; the large ones are written here.
#include "pictures/bitmap.h"
#include "tests/support/hostile_scene_text.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A case that runs away would pass this many seconds of processor time and be killed: a hang
// guard, not a measure of speed (bench/hostile_scene_bench.cpp measures that).
constexpr rlim_t CpuSeconds = 60;
// Peak resident memory of the plain build; a sanitizer build runs the same cases for their
// outcome alone.
constexpr long MemoryLimitKB = 256 * 1024;
#ifdef TITLEFLY_SANITIZED
constexpr bool MeasuresMemory = false;
#else
constexpr bool MeasuresMemory = true;
#endif

// The outcome of one gallery run. Status stays -1 when the child could not be waited for or did
// not exit normally. Signal is the signal that ended the child, or 0. PeakKB is the child's
// ru_maxrss, which Linux gives in kilobytes. CpuMs adds user and system time.
struct TRun {
  int Status = -1;
  int Signal = 0;
  std::string Errors;
  long PeakKB = 0;
  long CpuMs = 0;
};

// Forks, sends the child's standard error to a scratch file and runs the gallery there, then reaps
// the child with wait4 to get its resource usage and reads back what it wrote. A failed fork or
// wait returns the default TRun, whose Status of -1 matches no expected status.
TRun RunGallery(const TScratchFolder &scratch, const std::string &scene, const std::string &output) {
  const std::string errors = scratch.File("gallery-stderr.txt");
  const pid_t child = fork();
  if (child == 0) {
    // The soft and hard limits are equal, so at the soft limit the kernel sends SIGXCPU, whose
    // default action ends the child. A runaway case then shows up as a nonzero Signal instead of a
    // test that never finishes.
    const rlimit cpu{CpuSeconds, CpuSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
    // Exit code 127 marks a child that could not redirect standard error or start the program, and
    // it is compared with the case's Status like any other code.
    if (!std::freopen(errors.c_str(), "w", stderr))
      _exit(127);
    // The gallery renders one 64 x 64 frame of the scene into output; execl returns only when it
    // fails.
    execl(TITLEFLY_GALLERY, TITLEFLY_GALLERY, scene.c_str(), output.c_str(), "--size", "64x64",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  TRun run;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.PeakKB = usage.ru_maxrss;
  // Seconds become milliseconds and the two microsecond fields are added before dividing. For
  // example, 1 s + 0 s with 600000 + 700000 µs gives 1000 + 1300 = 2300 ms.
  run.CpuMs =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  // The file is read only after the child has been reaped, so it holds everything the child wrote.
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  run.Errors = text.str();
  return run;
}

// Builds a collection property of count items, wrapping the lines node(i) returns between "item"
// and "end". Every item is counted by the reader's item limit, whatever it holds.
std::string Nodes(int count, const std::function<std::string(int)> &node) {
  std::string text = "      Nodes = <";
  for (int i = 0; i < count; ++i)
    text += "\n        item\n" + node(i) + "        end";
  return text + ">\n";
}

// A cube P0 followed by length proxies, each P(i) naming P(i-1) as its master. A length of 50,000
// gives a chain 50,001 objects deep, which the gallery has to read and then destroy.
std::string ProxyChain(int length) {
  std::string objects = "    object P0: TCube\n    end\n";
  for (int i = 1; i <= length; ++i)
    objects += "    object P" + std::to_string(i) + ": TGLProxyObject\n      MasterObject = P" + std::to_string(i - 1) +
               "\n    end\n";
  return HostileScene(objects);
}

// Teeth alternating up and down, closed by an edge back across all of them.
std::string ZigZag(int count) {
  // Node i sits at X = 4i/count - 2, so X runs from -2 to just short of 2, and Y alternates
  // between -1 and 1. With count 4 the nodes are (-2,-1), (-1,1), (0,-1) and (1,1).
  return HostileScene("    object Z: TPolygon\n" +
                      Nodes(count,
                            [count](int i) {
                              return "          X = " + std::to_string(4.0 * i / count - 2) +
                                     "\n          Y = " + (i % 2 ? "1" : "-1") + "\n";
                            }) +
                      "    end\n");
}

// Places count points evenly on the unit circle at angles of 2πi/count; with count 4 they fall at
// 0, 90, 180 and 270 degrees.
std::string Circle(int count) {
  return HostileScene("    object Z: TPolygon\n" +
                      Nodes(count,
                            [count](int i) {
                              const double angle = 2 * std::numbers::pi * i / count;
                              return "          X = " + std::to_string(std::cos(angle)) +
                                     "\n          Y = " + std::to_string(std::sin(angle)) + "\n";
                            }) +
                      "    end\n");
}

// X cycles through 0 to 6, and each node takes three lines: item, X and end.
std::string LongLines(int count) {
  return HostileScene("    object L: TLines\n" +
                      Nodes(count, [](int i) { return "          X = " + std::to_string(i % 7) + "\n"; }) +
                      "    end\n");
}

// A single quoted text of length 'x' characters, with no quote inside it to end it early.
std::string LongText(int length) {
  return HostileScene("    object T: TSpaceText\n      Text = '" + std::string(length, 'x') + "'\n    end\n");
}

// A null Errors means the exact text is not checked, only that standard error begins with a
// warning. An empty Errors demands that nothing at all is written.
struct Case {
  const char *Name;
  // A file of the corpus, or the text to write.
  std::function<std::string()> Text;
  // 0: a picture is written; 2: refused.
  int Status;
  // Standard error, exactly.
  const char *Errors;
};

// Reads a corpus file whole. A file that cannot be opened gives an empty string, which would then
// be written as the scene.
std::string Corpus(const char *name) {
  std::ifstream file(std::string(TITLEFLY_HOSTILE_CORPUS) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Defers the read until the test runs. The name is captured as a pointer, so it has to outlive the
// lambda, as the string literals in Cases do.
std::function<std::string()> FromCorpus(const char *name) {
  return [name] { return Corpus(name); };
}

// The budgets in these texts fit together. 724 x 724 = 524,176 stays within 524,288 vertices,
// while 725 x 725 = 525,625 would not, and 32,768 x 16 equals the budget exactly. The two
// refusals' line numbers match the first item past 65,536 in each case: 262,159 = 4 x 65,536 + 15
// with four lines per zig-zag item, and 196,623 = 3 x 65,536 + 15 with three per lines item.
const Case Cases[] = {
    // Memory faults: references that lead back, destroyed in any order.
    {"proxies naming each other", FromCorpus("hostile_proxy_pair.txt"), 0, ""},
    {"camera aiming at its own proxy", FromCorpus("hostile_camera_target_own_proxy.txt"), 0, ""},
    {"camera aiming at itself", FromCorpus("hostile_camera_target_itself.txt"), 0, ""},
    {"camera aiming at a light", FromCorpus("hostile_camera_target_light.txt"), 0, ""},
    {"proxy of itself", FromCorpus("hostile_proxy_itself.txt"), 0, ""},
    {"proxy of its own parent", FromCorpus("hostile_proxy_own_parent.txt"), 0, ""},
    {"proxy of a proxy of itself", FromCorpus("hostile_proxy_of_proxy_of_itself.txt"), 0, ""},
    {"camera and proxy naming an object of another scene", FromCorpus("hostile_other_scene_references.txt"), 0, ""},
    {"library entry drawing with itself", FromCorpus("hostile_library_entry_uses_itself.txt"), 2,
     "gallery: SCENE: Line 9: cannot set Material.MaterialLibrary: Cannot draw \"A -> A\": the entries would lead "
     "back to themselves without end\n"},
    {"library entries drawing with each other", FromCorpus("hostile_library_entries_use_each_other.txt"), 2,
     "gallery: SCENE: Line 14: cannot set Material.MaterialLibrary: Cannot draw \"B -> A -> B\": the entries would "
     "lead back to themselves without end\n"},
    {"library entry naming a missing library", FromCorpus("hostile_library_names_missing_library.txt"), 2,
     "gallery: SCENE: Line 9: component Nowhere named by Material.MaterialLibrary does not exist\n"},
    {"chain of 50,000 proxies", [] { return ProxyChain(50000); }, 0, nullptr},
    // A library's entries found by name, one another's second textures: read, cut and drawn in
    // time that grows with the entries, not with their cube.
    {"library chain of 10,000 second textures", [] { return HostileLibraryScene(10000, THostileLibrary::chain); }, 0,
     ""},
    {"library ring of 10,000 second textures", [] { return HostileLibraryScene(10000, THostileLibrary::ring); }, 0, ""},
    {"library of 10,000 unnamed entries", [] { return HostileLibraryScene(10000, THostileLibrary::unnamed); }, 0, ""},
    // Counts past the geometry budget: drawn fitted to it, with one warning each.
    {"sphere of MaxInt slices", FromCorpus("hostile_sphere_maxint.txt"), 0,
     "gallery: warning: S: Slices x Stacks 2147483647 x 16 is past the geometry budget of 524288 vertices; drawn "
     "with 32768 x 16\n"},
    {"sphere of 10^9 x 10^9", FromCorpus("hostile_sphere_1e9.txt"), 0,
     "gallery: warning: S: Slices x Stacks 1000000000 x 1000000000 is past the geometry budget of 524288 vertices; "
     "drawn with 724 x 724\n"},
    {"cylinder of 10^9", FromCorpus("hostile_cylinder_1e9.txt"), 0,
     "gallery: warning: S: Slices x Stacks/Loops 1000000000 x 1000000000 is past the geometry budget of 524288 "
     "vertices; drawn with 724 x 724\n"},
    {"cone of 10^9", FromCorpus("hostile_cone_1e9.txt"), 0,
     "gallery: warning: S: Slices x Stacks/Loops 1000000000 x 1000000000 is past the geometry budget of 524288 "
     "vertices; drawn with 724 x 724\n"},
    {"annulus of 10^9", FromCorpus("hostile_annulus_1e9.txt"), 0,
     "gallery: warning: S: Slices x Stacks/Loops 1000000000 x 1000000000 is past the geometry budget of 524288 "
     "vertices; drawn with 724 x 724\n"},
    {"arrow of 10^9", FromCorpus("hostile_arrow_1e9.txt"), 0,
     "gallery: warning: S: Slices x Stacks/Loops 1000000000 x 1000000000 is past the geometry budget of 524288 "
     "vertices; drawn with 724 x 724\n"},
    {"disk of 10^9", FromCorpus("hostile_disk_1e9.txt"), 0,
     "gallery: warning: S: Slices x Loops 1000000000 x 1000000000 is past the geometry budget of 524288 vertices; "
     "drawn with 724 x 724\n"},
    {"torus of 10^4 x 10^4", FromCorpus("hostile_torus_1e4.txt"), 0,
     "gallery: warning: S: Rings x Sides 10000 x 10000 is past the geometry budget of 524288 vertices; drawn with "
     "724 x 724\n"},
    {"torus of 2^32 - 1 x 2^32 - 1", FromCorpus("hostile_torus_max.txt"), 0,
     "gallery: warning: S: Rings x Sides 4294967295 x 4294967295 is past the geometry budget of 524288 vertices; "
     "drawn with 724 x 724\n"},
    {"spline lines of MaxInt division", FromCorpus("hostile_lines_spline_maxint.txt"), 0,
     "gallery: warning: L: Division 2147483647 over 3 nodes is past the geometry budget of 524288 vertices; drawn "
     "with 262143\n"},
    {"spline polygon of MaxInt division", FromCorpus("hostile_polygon_spline_maxint.txt"), 0,
     "gallery: warning: L: Division 2147483647 over 3 nodes is past the tessellation budget of 16384 points; drawn "
     "with 8191\n"},
    {"text of 100,000 characters", [] { return LongText(100000); }, 0,
     "gallery: warning: T: a text of 100000 characters is past the geometry budget of 65536; the rest is not "
     "drawn\n"},
    // Structure: tessellation and the reader's limits.
    {"zig-zag polygon at the tessellation budget", [] { return ZigZag(2048); }, 0, ""},
    {"zig-zag polygon past the tessellation budget", [] { return ZigZag(4096); }, 0,
     "gallery: warning: Z: not drawn: an outline that crosses itself more than 2048 times is past the tessellation "
     "budget\n"},
    {"circle of 16,384 nodes", [] { return Circle(16384); }, 0, ""},
    {"circle past the point budget", [] { return Circle(16385); }, 0,
     "gallery: warning: Z: not drawn: an outline of 16385 points is past the tessellation budget of 16384\n"},
    {"zig-zag polygon of 200,000 nodes", [] { return ZigZag(200000); }, 2,
     "gallery: SCENE: Line 262159: more than 65536 collection items\n"},
    {"lines of a million nodes", [] { return LongLines(1000000); }, 2,
     "gallery: SCENE: Line 196623: more than 65536 collection items\n"},
};

// Parameterised over Cases; each case gets a fresh scratch folder of its own.
class HostileScene : public ::testing::TestWithParam<Case> {};

// Signal is asserted first, because a child killed by a crash or by the CPU limit leaves no status
// or output worth comparing.
TEST_P(HostileScene, EndsWithAPictureOrTheExactRefusal) {
  const Case &c = GetParam();
  const TScratchFolder scratch;
  const std::string scene = scratch.Write("hostile-scene.txt", c.Text());
  const std::string output = scratch.File("hostile-scene.png");

  const TRun run = RunGallery(scratch, scene, output);
  ASSERT_EQ(run.Signal, 0) << run.Errors;
  EXPECT_EQ(run.Status, c.Status) << run.Errors;
  if (MeasuresMemory) {
    EXPECT_LT(run.PeakKB, MemoryLimitKB);
  }
  // Peak memory and processor time go into the test report for every case, including builds that
  // do not check memory.
  RecordProperty("peak_kb", static_cast<int>(run.PeakKB));
  RecordProperty("cpu_ms", static_cast<int>(run.CpuMs));
  if (c.Errors) {
    std::string expected = c.Errors;
    // Only the first SCENE is replaced, by the full path of the scene file, as the expected
    // refusals name the file that was read.
    if (const auto at = expected.find("SCENE"); at != std::string::npos)
      expected.replace(at, 5, scene);
    EXPECT_EQ(run.Errors, expected);
  } else {
    EXPECT_TRUE(run.Errors.starts_with("gallery: warning: ")) << run.Errors;
  }
  // A picture has to load at exactly 64 x 64, and a refusal has to leave no output file behind.
  if (c.Status == 0) {
    TBitmap picture;
    picture.LoadFromFile(output);
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_EQ(picture.Height(), 64);
  } else {
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

// Test names keep letters and digits and turn everything else into underscores, so "chain of
// 50,000 proxies" becomes chain_of_50_000_proxies.
INSTANTIATE_TEST_SUITE_P(Gallery, HostileScene, ::testing::ValuesIn(Cases), [](const auto &info) {
  std::string name;
  for (const char ch : std::string(info.param.Name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

} // namespace
