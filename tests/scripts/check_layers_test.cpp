// scripts/check-layers on small trees made here, judged by the real layer
// table: what it reports, what it lets through, and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Creates the missing parent folders first, since opening a file for writing does not. Binary mode
// keeps the newlines as given, and writing a path again replaces its content, which the breach
// table relies on where rows share a header.
void Write(const TempFolder& tree, const std::string& path, const std::string& text) {
  std::filesystem::create_directories((tree.Path() / path).parent_path());
  std::ofstream(tree.Path() / path, std::ios::binary) << text;
}

void MakeTree(const TempFolder& tree, const Files& files) {
  for (const auto& file : files) Write(tree, file.first, file.second);
}

// Judges the includes of a whole tree. The real layer table is the default, so changing a rank
// there can change the results expected here; only the test of malformed tables passes its own.
ProcessResult CheckIncludes(const TempFolder& tree,
                            const std::string& layers = GOSSAMIRE_LAYERS_FILE) {
  return RunProcess(GOSSAMIRE_PYTHON,
                    {GOSSAMIRE_CHECK_LAYERS, "--root", tree.Path().string(), "--layers", layers});
}

// Judges library links instead of includes: it passes the list of targets and no root, so no
// source tree is needed.
ProcessResult CheckLinks(const std::string& links) {
  return RunProcess(GOSSAMIRE_PYTHON,
                    {GOSSAMIRE_CHECK_LAYERS, "--layers", GOSSAMIRE_LAYERS_FILE, "--links", links});
}

TEST(CheckLayers, ReportsTheUpwardIncludeAndNotTheDownwardOne) {
  TempFolder tree;
  MakeTree(tree, {{"formats/reader.h", "#pragma once\n"},
                  {"formats/reader.cpp", "#include \"formats/reader.h\"\n#include \"module/frame.h\"\n"},
                  {"module/frame.h", "#pragma once\n"},
                  {"scene/swarm.cpp", "#include <vector>\n#include \"formats/reader.h\"\n"}});
  ProcessResult result = CheckIncludes(tree);
  EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
  EXPECT_NE(result.Out.find("formats/reader.cpp:2: includes \"module/frame.h\" (module, rank 5) "
                            "from formats, rank 2"),
            std::string::npos)
      << result.Out;
  EXPECT_EQ(result.Out.find("scene/swarm.cpp"), std::string::npos) << result.Out;
  EXPECT_EQ(result.Out.find("formats/reader.cpp:1"), std::string::npos) << result.Out;
}

TEST(CheckLayers, PassesATreeThatKeepsTheLayers) {
  TempFolder tree;
  // Each entry is a case that must stay silent. Among them are a header named relative to its own
  // folder (grab.h), quoted names that match no file in the tree (wlr-protocol.h,
  // dialog/dialog.h), a path through "..", and species/shape.h, which lies below tools. Tests may
  // include any of the sources shown, even module/frame.cpp. The includes in docs/notes.md and
  // below build would be upward or odd ones, yet they are not reported.
  MakeTree(tree, {
      {"platform/platform.h", "#pragma once\n"},
      {"platform/posix/screen/grab.h", "#pragma once\n"},
      {"platform/posix/screen/grab.cpp",
       "#include \"grab.h\"\n#include \"platform/platform.h\"\n"
       "#include \"platform/posix/screen/grab.h\"\n#include \"wlr-protocol.h\"\n"},
      {"base/random.h", "#pragma once\n"},
      {"formats/tga.h", "#pragma once\n#include \"base/random.h\"\n"},
      {"scene/swarm.h", "#pragma once\n#include \"formats/tga.h\"\n#include \"../base/random.h\"\n"},
      {"settings/settings.h", "#pragma once\n#include \"platform/platform.h\"\n"},
      {"dialog/dialog.cpp", "#include \"settings/settings.h\"\n#include \"scene/swarm.h\"\n"},
      {"resources/resources.rc", "#include \"resources/version.h\"\n"},
      {"module/gossamire.h", "#pragma once\n"},
      {"module/frame.cpp", "#include \"scene/swarm.h\"\n#include \"dialog/dialog.h\"\n"},
      {"support/headless_gl.h", "#pragma once\n#include \"platform/posix/screen/grab.h\"\n"},
      {"hosts/main.cpp", "#include \"hosts/window/window.h\"\n"},
      {"hosts/common/driver.h", "#pragma once\n"},
      {"hosts/window/window.h",
       "#pragma once\n#include \"module/gossamire.h\"\n#include \"hosts/common/driver.h\"\n"
       "#include \"support/headless_gl.h\"\n#include <X11/Xlib.h>\n"},
      {"tools/species/patterns.h", "#pragma once\n#include \"species/shape.h\"\n"},
      {"tools/species/shape.h", "#pragma once\n#include \"scene/swarm.h\"\n"},
      {"tests/module/frame_test.cpp", "#include \"module/frame.cpp\"\n#include \"hosts/main.cpp\"\n"},
      {"docs/notes.md", "#include \"module/frame.cpp\"\n"},
      {"build/CMakeCache.txt", ""},
      {"build/CMakeFiles/id.cpp", "#include \"hosts/main.cpp\"\n"}});
  ProcessResult result = CheckIncludes(tree);
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  // A clean tree gives exit status 0 and no output at all, not even a summary.
  EXPECT_EQ(result.Out, "");
}

// Starts with a string literal so that it joins the row's text before it at compile time. The list
// repeats, in order, what the real table allows the host folders, so a change there has to be made
// here too.
#define kHostsOnly \
  ", which may use only module/gossamire.h platform/gl.h resources support hosts/common"
// The same for tools. Both lists refuse layers of lower rank: settings at rank 3 is below tools at
// rank 7 and is still a breach, because it is not listed.
#define kToolsOnly \
  ", which may use only module/gossamire.h formats scene draw base math platform support"

TEST(CheckLayers, ReportsEachKindOfBreach) {
  struct Row {
    const char* file;
    const char* include;
    const char* why;  // the end of the report
  };
  // The rows cover the separate reasons for a report: a higher rank, the same rank in another
  // layer, a layer left out of a "may use only" list, the free tests folder used from a ranked
  // one, and a folder that is no layer. platform/posix counts as a layer of its own, apart from
  // platform. The path base/../module/frame.h is judged as module but reported as it was written.
  const Row rows[] = {
      {"scene/swarm.cpp", "settings/settings.h", "(settings, rank 3) from scene, rank 3: same rank"},
      {"draw/shadow.cpp", "backdrop/quad.h", "(backdrop, rank 4) from draw, rank 4: same rank"},
      {"base/fatal.cpp", "base/../module/frame.h", "(module, rank 5) from base, rank 1"},
      {"platform/platform.h", "platform/posix/grab.h", "(platform/posix, rank 0) from platform, rank 0: same rank"},
      {"platform/posix/dialogs/gtk.cpp", "settings/settings.h",
       "(settings, rank 3) from platform/posix, rank 0, which may use only platform/*.h"},
      {"platform/posix/store.cpp", "platform/win32/registry.h",
       "(platform/win32, rank 0) from platform/posix, rank 0, which may use only platform/*.h"},
      {"hosts/window/window.cpp", "module/frame.h", "(module, rank 5) from hosts/window, rank 7" kHostsOnly},
      {"hosts/window/window.cpp", "hosts/wayland/session.h", "(hosts/wayland, rank 7) from hosts/window, rank 7" kHostsOnly},
      {"hosts/window/window.cpp", "platform/posix/x11/env.h", "(platform/posix, rank 0) from hosts/window, rank 7" kHostsOnly},
      {"hosts/window/window.cpp", "platform/platform.h", "(platform, rank 0) from hosts/window, rank 7" kHostsOnly},
      {"tools/looks/main.cpp", "module/camera.h", "(module, rank 5) from tools, rank 7" kToolsOnly},
      {"tools/looks/main.cpp", "hosts/common/driver.h", "(hosts/common, rank 7) from tools, rank 7" kToolsOnly},
      {"tools/looks/main.cpp", "settings/settings.h", "(settings, rank 3) from tools, rank 7" kToolsOnly},
      {"module/frame.cpp", "tests/support/trace.h", "(tests, free) from module, rank 5"},
      {"module/frame.cpp", "render/shadow.h", "(render, not a layer) from module, rank 5"},
      {"module/frame.cpp", "support/headless_gl.h", "(support, rank 6) from module, rank 5"},
  };
  // One tree for all rows: each row's file (numbered, so none is shared)
  // includes its header on line 2; the header lies where the include names
  // it from the root.
  TempFolder tree;
  std::vector<std::string> files;
  for (const Row& row : rows) {
    std::filesystem::path file(row.file);
    // Puts the row's index before the extension: row 6 becomes hosts/window/window_6.cpp. Several
    // rows use the same file name, and without the number the later ones would overwrite the
    // earlier.
    files.push_back((file.parent_path() / file.stem()).string() + "_" +
                    std::to_string(files.size()) + file.extension().string());
    // Normalizing turns base/../module/frame.h into module/frame.h, the place the include really
    // leads to.
    Write(tree, std::filesystem::path(row.include).lexically_normal().string(), "#pragma once\n");
    // The spaces before and after the # are deliberate: the directive is still valid, so the
    // script has to recognize it in this form as well.
    Write(tree, files.back(), std::string("#pragma once\n  #  include \"") + row.include + "\"\n");
  }
  ProcessResult result = CheckIncludes(tree);
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i] + " -> " + rows[i].include);
    // The expected text runs from the file name to the newline, so a reason with anything added at
    // its end does not match. Searching the output leaves the order of the reports open; the exit
    // status is 1 however many there are.
    std::string expected = files[i] + ":2: includes \"" + rows[i].include + "\" " + rows[i].why + "\n";
    EXPECT_NE(result.Out.find(expected), std::string::npos) << result.Out;
  }
}

TEST(CheckLayers, ReportsSourcesInAFolderThatIsNotALayer) {
  TempFolder tree;
  // The helper includes nothing, so the report comes from its place alone. The docs folder is no
  // cause for one, as it holds only a text file here.
  MakeTree(tree, {{"extra/helper.cpp", "int Helper() { return 1; }\n"},
                  {"docs/readme.md", "notes\n"}});
  ProcessResult result = CheckIncludes(tree);
  EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
  EXPECT_EQ(result.Out, "extra/: sources in a folder that is not a layer (cmake/layers.txt)\n");
}

TEST(CheckLayers, ReportsAnUpwardLibraryLinkAndNotTheDownwardOnes) {
  TempFolder tree;
  // As cmake/layers.cmake writes them: name, folder, sources, links.
  Write(tree, "layer_links.txt",
        "gossamire_core\t\tmodule/frame.cpp;scene/swarm.cpp;build/generated.cpp\tgossamire_scene\n"
        "gossamire_formats\tformats\tformats/tga.cpp\tgossamire_base;gossamire_core\n"
        "gossamire_scene\tscene\tscene/swarm.cpp\tgossamire_formats;OpenGL::GL\n"
        "gossamire_platform\tplatform\t\tgossamire_posix\n"
        "gossamire_posix\tplatform/posix\tplatform/posix/grab.cpp\t$<LINK_ONLY:gossamire_settings>\n"
        "gossamire_settings\tsettings\tsettings/settings.cpp\tgossamire_platform\n"
        "gossamire_base\tbase\tbase/random.cpp\tgossamire_platform\n"
        "test_frame\ttests/module\ttests/module/frame_test.cpp\tgossamire_core\n");
  // Two of the links are breaches. The core target has no folder of its own and sources from
  // several, and is reported as module, rank 5; its own link down to scene passes. The settings
  // link is found inside its $<LINK_ONLY:...> wrapper. OpenGL::GL, which is no target in the list,
  // passes, and so do the link from platform, which has no sources, to posix and the one from the
  // tests.
  ProcessResult result = CheckLinks(tree.File("layer_links.txt"));
  EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
  EXPECT_EQ(result.Out,
            "gossamire_formats: links gossamire_core (module, rank 5) from formats, rank 2\n"
            "gossamire_posix: links gossamire_settings (settings, rank 3) from platform/posix, "
            "rank 0, which may use only platform/*.h\n");
}

TEST(CheckLayers, RefusesAMalformedTable) {
  // Three ways to spoil a line: a rank that is not a number, a list of folders without the word
  // "only", and a free folder given such a list.
  const char* tables[] = {"scene three\n", "hosts 7 support\n", "tests free only base\n"};
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    TempFolder tree;
    MakeTree(tree, {{"layers.txt", std::string("base 1\n") + table},
                    {"base/random.cpp", "#include \"scene/swarm.h\"\n"}});
    ProcessResult result = CheckIncludes(tree, tree.File("layers.txt"));
    // Status 2 sets an unusable table apart from status 1, which means that breaches were found,
    // and the message goes to the error stream, not the output.
    EXPECT_EQ(result.ExitCode, 2) << result.Out << result.Err;
    EXPECT_NE(result.Err.find("layers.txt:2: expected"), std::string::npos) << result.Err;
  }
}

}  // namespace
