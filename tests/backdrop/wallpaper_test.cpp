// The wallpaper's file name: the wallpaper store first, then GNOME's
// setting (only where its schema is installed), then Xfce's. Run as two
// processes, with and without the GNOME schema, since GLib reads the schema
// folders once per process.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backdrop/backdrop.h"
#include "platform/platform.h"
#include "tests/backdrop/backdrop_support.h"

namespace {

// Every place GLib and the wallpaper store look is inside this folder.
TempFolder* Home = nullptr;

// Runs before the first GLib settings call of the process, since later changes to these variables
// could go unnoticed. Both suites call it from SetUpTestSuite, so the tests of a suite share one
// folder and have to clear their own leftovers.
void MakeHome() {
  Home = new TempFolder;
  setenv("HOME", Home->Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home->Path() / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Home->Path() / ".local/share").c_str(), 1);
  // No system schemas: only what a test installs itself.
  std::filesystem::create_directories(Home->Path() / "empty");
  setenv("XDG_DATA_DIRS", (Home->Path() / "empty").c_str(), 1);
  // A value inherited from the developer's shell would bring real schemas in; InstallGnomeSchemas
  // sets this variable again for the suite that needs them.
  unsetenv("GSETTINGS_SCHEMA_DIR");
  // The memory backend keeps written settings inside this process, so the tests neither read nor
  // change the user's own desktop settings.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GOSSAMIRE_REGISTRY", Home->File("registry.reg").c_str(), 1);
}

// The store's "Wallpaper" value; null removes the store.
void SetStoreWallpaper(const char* value) {
  // Removing first makes each call start from an empty store, and a file that is already absent is
  // no error. With null the function ends here, which is how TearDown clears the store.
  std::filesystem::remove(Home->File("registry.reg"));
  if (!value) return;
  PlatformRegistryKey* key = PlatformRegistryCreateForWrite("Control Panel\\Desktop");
  ASSERT_NE(key, nullptr);
  PlatformRegistrySetString(key, "Wallpaper", value);
  PlatformRegistryClose(key);
}

// Returns a string, so the check has to be EXPECT: gtest's ASSERT macros return without a value
// and compile just in void functions.
std::string Picture(const std::string& name) {
  const std::string path = Home->File(name);
  EXPECT_TRUE(WritePicture(path, FileFormat::Png, SolidPicture(4, 4, Red), 4, 4));
  return path;
}

// The body goes in unescaped, which lets a test pass broken XML on purpose. The temporary stream
// closes at the end of its statement, so the file is complete before the reader opens it, and a
// second call replaces the first one's text.
void WriteXfceChannel(const std::string& body) {
  const auto folder = Home->Path() / ".config/xfce4/xfconf/xfce-perchannel-xml";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "xfce4-desktop.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
      << body << "</channel>\n";
}

std::string XfceBackdrop(const std::string& monitors) {
  return "  <property name=\"backdrop\" type=\"empty\">\n"
         "    <property name=\"screen0\" type=\"empty\">\n" +
         monitors + "    </property>\n  </property>\n";
}

// The value is written escaped, as xfconf writes it.
std::string XfceMonitor(const std::string& name, const std::string& image) {
  std::string escaped;
  // Just the ampersand is replaced, enough for the names used here: "xfce wall & co.png" is
  // written as "xfce wall &amp; co.png", and the reader has to turn it back to find the file.
  for (char c : image) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  return "      <property name=\"" + name +
         "\" type=\"empty\">\n"
         "        <property name=\"workspace0\" type=\"empty\">\n"
         "          <property name=\"color-style\" type=\"int\" value=\"0\"/>\n"
         "          <property name=\"last-image\" type=\"string\" value=\"" +
         escaped + "\"/>\n        </property>\n      </property>\n";
}

void RemoveXfceChannel() {
  std::filesystem::remove_all(Home->Path() / ".config/xfce4");
}

// The suite for a process without the GNOME schema. Tests rely on finding neither a store nor an
// Xfce channel at their start, which TearDown restores after each one.
class XfceWallpaper : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeHome(); }
  void TearDown() override {
    RemoveXfceChannel();
    SetStoreWallpaper(nullptr);
  }
};

TEST_F(XfceWallpaper, TheStoreValueComesFirstAsItIs) {
  const std::string stored = Picture("stored.png");
  const std::string xfce = Picture("xfce.png");
  WriteXfceChannel(XfceBackdrop(XfceMonitor("monitor0", xfce)));
  // One byte too long: 260 characters need 261 bytes with the terminator, while the buffers here
  // hold 259 characters and the terminator.
  const std::string tooLong(260, 'w');
  const struct {
    const char* Name;
    const char* Value;
    std::string Expected;
  } rows[] = {
      {"a picture", stored.c_str(), stored},
      {"any name, as the store holds it", "C:\\Windows\\wall.bmp", "C:\\Windows\\wall.bmp"},
      {"present but empty", "", ""},
      {"longer than 259 bytes: the desktop's", tooLong.c_str(), xfce},
      {"no store: the desktop's", nullptr, xfce},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    SetStoreWallpaper(row.Value);
    // The filler shows that the call really writes: in the "present but empty" row the result is
    // true and the buffer must become "". The C:\Windows row names no file in the test folder, so
    // a store value is passed on without a check that it exists.
    char buffer[260] = "unchanged";
    EXPECT_TRUE(ReadWallpaperPath(buffer));
    EXPECT_STREQ(buffer, row.Expected.c_str());
  }
}

TEST_F(XfceWallpaper, NothingAnywhereMeansNoWallpaper) {
  char buffer[260];
  EXPECT_FALSE(ReadWallpaperPath(buffer));
}

TEST_F(XfceWallpaper, TheFirstBackdropImageThatIsALocalPicture) {
  const std::string picture = Picture("xfce wall & co.png");
  const std::string other = Picture("other.png");
  // The name ends in .png but the content is plain text, so the row that uses it passes when the
  // content decides and not the extension.
  Home->AddFile("notes.png", "not a picture at all");
  const struct {
    const char* Name;
    std::string Channel;
    std::string Expected;  // empty: no wallpaper
  } rows[] = {
      {"one monitor", XfceBackdrop(XfceMonitor("monitor0", picture)), picture},
      {"first image missing, second taken",
       XfceBackdrop(XfceMonitor("monitorVirtual1", Home->File("gone.png")) +
                    XfceMonitor("monitor0", other)),
       other},
      {"not a picture file", XfceBackdrop(XfceMonitor("monitor0", Home->File("notes.png"))), ""},
      {"a last-image outside the backdrop",
       "  <property name=\"last-image\" type=\"string\" value=\"" + picture + "\"/>\n", ""},
      {"broken XML", "  <property name=\"backdrop\" <<<", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    WriteXfceChannel(row.Channel);
    char buffer[260] = "unchanged";
    // An empty Expected stands for a false result, and the buffer is then left unexamined because
    // its content is not part of what is tested.
    EXPECT_EQ(ReadWallpaperPath(buffer), !row.Expected.empty());
    if (!row.Expected.empty()) {
      EXPECT_STREQ(buffer, row.Expected.c_str());
    }
  }
}

TEST_F(XfceWallpaper, ANameThatWouldNotFitIsRefused) {
  // The length is spread over a folder because one name may have at most 255 bytes on common Linux
  // file systems. The folder and "/wall.png" add 1 + 240 + 9 = 250 characters, so a temporary
  // folder path of 10 or more reaches 260.
  const std::string folder = Home->Path().string() + "/" + std::string(240, 'f');
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/wall.png";
  ASSERT_GE(path.size(), 260u);
  // The picture itself is valid and present, so the refusal below comes from the length of its
  // path.
  ASSERT_TRUE(WritePicture(path, FileFormat::Png, SolidPicture(4, 4, Red), 4, 4));
  WriteXfceChannel(XfceBackdrop(XfceMonitor("monitor0", path)));
  char buffer[260];
  EXPECT_FALSE(ReadWallpaperPath(buffer));
}

// A stand-in for the GNOME desktop schemas with the keys read here.
void InstallGnomeSchemas() {
  const auto folder = Home->Path() / "schemas";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "gossamire-test.gschema.xml")
      << "<schemalist>\n"
         "  <schema id=\"org.gnome.desktop.background\" path=\"/org/gnome/desktop/background/\">\n"
         "    <key name=\"picture-uri\" type=\"s\"><default>''</default></key>\n"
         "    <key name=\"picture-uri-dark\" type=\"s\"><default>''</default></key>\n"
         "  </schema>\n"
         "  <schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">\n"
         "    <key name=\"color-scheme\" type=\"s\"><default>'default'</default></key>\n"
         "  </schema>\n"
         "  <schema id=\"org.mate.background\" path=\"/org/mate/desktop/background/\">\n"
         "    <key name=\"picture-filename\" type=\"s\"><default>''</default></key>\n"
         "  </schema>\n"
         "</schemalist>\n";
  // GLib reads the compiled gschemas.compiled, not the XML, so the compiler has to succeed before
  // the variable below points GLib at the folder.
  const std::string command = "glib-compile-schemas " + folder.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  setenv("GSETTINGS_SCHEMA_DIR", folder.c_str(), 1);
}

// g_settings_new ends the process when the schema is not installed, so this helper belongs to the
// GnomeWallpaper suite. The settings object can go at once: the value stays in the memory backend,
// where other settings objects in the process see it.
void SetGnome(const char* schemaId, const char* key, const std::string& value) {
  GSettings* settings = g_settings_new(schemaId);
  g_settings_set_string(settings, key, value.c_str());
  g_object_unref(settings);
}

class GnomeWallpaper : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order matters: MakeHome creates the folder the schemas go into and unsets
    // GSETTINGS_SCHEMA_DIR, which InstallGnomeSchemas then sets.
    MakeHome();
    InstallGnomeSchemas();
  }
  void TearDown() override {
    // These are the defaults from the schema file. The backend lives as long as the process, so a
    // value left here would reach the next test.
    SetGnome("org.gnome.desktop.background", "picture-uri", "");
    SetGnome("org.gnome.desktop.background", "picture-uri-dark", "");
    SetGnome("org.gnome.desktop.interface", "color-scheme", "default");
    SetGnome("org.mate.background", "picture-filename", "");
    unsetenv("XDG_CURRENT_DESKTOP");
    RemoveXfceChannel();
  }
};

std::string FileUri(const std::string& path) {
  // Needs an absolute path, which Home's files have, and escapes as it converts: "light wall.png"
  // ends up as "light%20wall.png". The result belongs to the caller, hence the copy and g_free.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri;
  g_free(uri);
  return text;
}

TEST_F(GnomeWallpaper, TheFileUriOfTheColourSchemeInUse) {
  const std::string light = Picture("light wall.png");
  const std::string dark = Picture("dark.png");
  const struct {
    const char* Name;
    std::string Scheme, Uri, DarkUri, Expected;
  } rows[] = {
      {"light", "default", FileUri(light), FileUri(dark), light},
      {"prefers dark", "prefer-dark", FileUri(light), FileUri(dark), dark},
      {"dark without its own picture", "prefer-dark", FileUri(light), "", light},
      {"prefers light", "prefer-light", FileUri(light), FileUri(dark), light},
      {"not a file URI", "default", "https://example.invalid/wall.png", "", ""},
      {"a plain path is no URI", "default", light, "", ""},
      {"missing file", "default", FileUri(Home->File("gone.png")), "", ""},
      {"empty", "default", "", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each row writes all three keys, empty ones included, so no picture from the row before can
    // answer for this one.
    SetGnome("org.gnome.desktop.interface", "color-scheme", row.Scheme);
    SetGnome("org.gnome.desktop.background", "picture-uri", row.Uri);
    SetGnome("org.gnome.desktop.background", "picture-uri-dark", row.DarkUri);
    char buffer[260] = "unchanged";
    EXPECT_EQ(ReadWallpaperPath(buffer), !row.Expected.empty());
    if (!row.Expected.empty()) {
      EXPECT_STREQ(buffer, row.Expected.c_str());
    }
  }
}

TEST_F(GnomeWallpaper, XfceAnswersWhenGnomeHasNoLocalPicture) {
  // The file exists and its URI is local, so GNOME's setting is passed over for not being a
  // picture rather than for being missing.
  Home->AddFile("slideshow.xml", "<background><static/></background>");
  const std::string xfce = Picture("xfce.png");
  WriteXfceChannel(XfceBackdrop(XfceMonitor("monitor0", xfce)));
  SetGnome("org.gnome.desktop.background", "picture-uri", FileUri(Home->File("slideshow.xml")));
  char buffer[260];
  ASSERT_TRUE(ReadWallpaperPath(buffer));
  EXPECT_STREQ(buffer, xfce.c_str());
  // A GNOME picture comes first.
  const std::string gnome = Picture("gnome.png");
  // The Xfce channel is still in place and gave the answer a moment ago, so this second read
  // proves the precedence.
  SetGnome("org.gnome.desktop.background", "picture-uri", FileUri(gnome));
  ASSERT_TRUE(ReadWallpaperPath(buffer));
  EXPECT_STREQ(buffer, gnome.c_str());
}

// MATE names its picture by its file name. On a MATE desktop its picture
// comes before GNOME's (whose schema, installed beside it, holds GNOME's own
// default); elsewhere GNOME's comes first.
TEST_F(GnomeWallpaper, MatesPictureOnAMateDesktop) {
  const std::string gnome = Picture("gnome.png");
  const std::string mate = Picture("mate wall.png");
  SetGnome("org.gnome.desktop.background", "picture-uri", FileUri(gnome));
  // A plain path with its space unescaped, unlike the URI on the line above; the MATE key takes it
  // as it is.
  SetGnome("org.mate.background", "picture-filename", mate);
  const struct {
    const char* Desktop;
    bool GnomeSet;
    std::string Expected;
  } rows[] = {
      {"MATE", true, mate}, {"GNOME", true, gnome}, {nullptr, true, gnome},
      {nullptr, false, mate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Desktop ? row.Desktop : "no desktop") +
                 (row.GnomeSet ? "" : ", no GNOME picture"));
    if (row.Desktop) {
      setenv("XDG_CURRENT_DESKTOP", row.Desktop, 1);
    } else {
      unsetenv("XDG_CURRENT_DESKTOP");
    }
    // The last row empties GNOME's key with no desktop named, and MATE's picture is still found:
    // the desktop name decides the order, not whether MATE's setting is read.
    SetGnome("org.gnome.desktop.background", "picture-uri", row.GnomeSet ? FileUri(gnome) : "");
    char buffer[260];
    // ASSERT and not EXPECT, because after a false result the comparison below would read an
    // uninitialised buffer.
    ASSERT_TRUE(ReadWallpaperPath(buffer));
    EXPECT_STREQ(buffer, row.Expected.c_str());
  }
}

// Xfce's settings file named by a pipe: never waited on.
TEST_F(GnomeWallpaper, AnXfceSettingsFileThatIsAPipeIsSkipped) {
  // mkfifo fails when the name already exists, so an earlier channel file has to go first.
  RemoveXfceChannel();
  const std::filesystem::path channel = Home->Path() / ".config/xfce4/xfconf/xfce-perchannel-xml";
  std::filesystem::create_directories(channel);
  ASSERT_EQ(mkfifo((channel / "xfce4-desktop.xml").c_str(), 0600), 0);
  // If the reader did block, SIGALRM would end the process after 20 seconds instead of letting the
  // run hang.
  alarm(20);  // a pipe opened for reading waits for a writer
  char buffer[260];
  EXPECT_FALSE(ReadWallpaperPath(buffer));
  // Cancels the timer, which would otherwise kill whatever test is running when it expires.
  alarm(0);
}

}  // namespace
