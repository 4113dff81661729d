/*
 * Turns a command line into a HostOptions in two steps. The loop in ParseHostOptions splits each
 * argument into name and value, checks it and stores it in a local HostOptions, while Flags notes
 * which options were given. Resolve then picks the mode from those flags and the displays at hand,
 * refuses combinations and fills in defaults; it runs for the Run action only, so a help or
 * settings request skips it. The caller's options are assigned at the very end, so a failed parse
 * leaves them as they were.
 */
#include "hosts/common/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "hosts/common/frame_cap.h"

namespace {

// The first part of the help. HostUsage puts the settings text straight after it, hence the blank
// line at its end. The sizes, frame count and step in it are typed by hand and repeat the Default
// constants of options.h, so change both together.
const char Usage[] =
    "Usage: gossamire [options]\n"
    "Runs the Gossamire screensaver module: in an X11 window when DISPLAY is set,\n"
    "otherwise offscreen in a headless OpenGL context.\n"
    "\n"
    "Options:\n"
    "  --module PATH     the module to load (default: libgossamire.so beside this program)\n"
    "  --window          run in an X11 window (the default when DISPLAY is set),\n"
    "                    at most about 33 frames a second\n"
    "  --offscreen       run in a headless EGL context, no X server needed\n"
    "                    (the default when neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
    "  --wayland         run full screen on every output of the Wayland compositor,\n"
    "                    ending on any input (the default when WAYLAND_DISPLAY is set\n"
    "                    and DISPLAY is not)\n"
    "  --layer LAYER     draw on every output as a layer of the Wayland desktop:\n"
    "                    background (a live wallpaper), bottom, top or overlay;\n"
    "                    input does not end it. Under a screen locker's background\n"
    "                    plugins (WAYLAND_SOCKET), only the output named by\n"
    "                    SWAYLOCK_PLUGIN_OUTPUT_NAME when it is set\n"
    "  --delay USECS     with --layer: the least time from one frame to the next\n"
    "                    (50000, at most 20 frames a second)\n"
    "  --fullscreen      window mode: cover the whole screen\n"
    "  --size WxH        drawing-area size in pixels (window 1024x768, offscreen 1280x720)\n"
    "  --frames N        end after N frames (offscreen default 300; window: until closed)\n"
    "  --step SECONDS    fixed time step passed to UpdateStuff (offscreen default 1/60;\n"
    "                    window default: the real time elapsed since the previous frame)\n"
    "  --out FILE.png    offscreen: write the last frame drawn to FILE.png\n"
    "  --out FILE.webp   offscreen: write every frame as one animated picture\n"
    "  --out FILE.gif    (WebP or GIF), each frame shown for the time step; may be\n"
    "                    given besides a --out FILE.png\n"
    "  --every K         offscreen, with --out: also write every K-th frame to\n"
    "                    FILE-000123.png beside FILE.png (the number is the frame's)\n"
    "  --settings        run the module's settings dialog (DisplayDialog) and exit\n"
    "  --add-to-xscreensaver\n"
    "                    add Gossamire to your XScreenSaver display modes (the\n"
    "                    programs list in ~/.xscreensaver) and exit\n"
    "  --help            show this text and exit\n"
    "\n"
    ;

const char UsageTail[] =
    "\n"
    "As an XScreenSaver display mode, chosen by any of these options, by any option\n"
    "written with one dash, by settings options with none of the host's own above,\n"
    "or by XSCREENSAVER_WINDOW with no options. These do not mix with --offscreen,\n"
    "--wayland, --fullscreen, --frames, --step, --out or --every:\n"
    "  --root            draw on the window XScreenSaver names, else the root window\n"
    "  --window-id ID    draw on the window ID (hexadecimal with 0x, or decimal)\n"
    "  --display NAME    the X display (default: DISPLAY)\n"
    "  --delay USECS     the least time from one frame to the next (30000)\n"
    "  --fps             show the frame rate\n"
    "  (--root --help shows this mode's own text.)\n"
    "\n"
    "Under Wayland any key, button, scroll, touch or pointer motion of more than a\n"
    "few pixels ends the run, as does the compositor closing the saver. Input does\n"
    "not end a --layer run: SIGTERM, SIGINT or the connection's end does.\n"
    "In a window, Escape, q or closing the window ends the run; a resize passes the\n"
    "new size to the module (SetEngineInfo). A quit request from the module ends the\n"
    "run after the call that made it, with the exit code it asked for. Ctrl+C (or\n"
    "SIGTERM) ends any run the same way, with exit code 0.\n"
    "\n"
    "At the end one summary line gives the frames drawn, the mean and the 95th\n"
    "percentile of CPU milliseconds per frame (the percentile of the latest 60000\n"
    "frames in a longer run), and frames per second. The CPU time is\n"
    "that of the host's thread (CLOCK_THREAD_CPUTIME_ID) spent inside UpdateStuff and\n"
    "DrawStuff only: the module's own work plus whatever the OpenGL driver does on\n"
    "that thread during those calls. Clearing, swapping, glFinish, PNG writing and\n"
    "rendering that the driver defers or runs on its own threads are not included.\n"
    "Frames per second is frames drawn over the wall-clock time of the frame loop.\n"
    "\n"
    "Exit status: 0 at a normal end, the module's exit code after its quit request,\n"
    "1 when the module, one of its exports, an OpenGL context or an output file\n"
    "cannot be had or the module ends the run during its set-up (as it does when\n"
    "it finds no species), 2 for an invalid command line or an unknown species.\n";

// A minus sign does reach strtol, but the range then refuses a negative number, as the callers'
// minimums are 0 or 1. On failure value keeps what it had.
bool ParseLong(const char* text, long minimum, long maximum, long* value) {
  // strtol would skip leading blanks and take a '+'; a count is plain digits.
  if (!*text || isspace(static_cast<unsigned char>(*text)) || *text == '+') return false;
  char* end = nullptr;
  // strtol reports overflow through errno and never clears it, so an older error would otherwise
  // fail a good number.
  errno = 0;
  long parsed = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  if (parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

// Takes what strtod takes, so 0.5 and 1e-2 both pass, while 1/60 is refused because reading stops
// at the slash. Zero is a valid step.
bool ParseSeconds(const char* text, double* value) {
  if (!*text || isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  errno = 0;
  double parsed = strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0') return false;
  // strtod also reads "inf" and "nan"; a NaN would slip through both comparisons, so isfinite has
  // to come first.
  if (!std::isfinite(parsed) || parsed < 0.0 || parsed > 3600.0) return false;
  *value = parsed;
  return true;
}

// Splits at the first x: 800x600 gives "800" and "600". In 800x600x2 the second part is "600x2",
// which ParseLong refuses, as it does the empty part of x600. Width and height are written only
// when both parts are good.
bool ParseSize(const char* text, int* width, int* height) {
  const char* x = strpbrk(text, "xX");
  if (!x) return false;
  std::string w(text, static_cast<size_t>(x - text));
  long parsedW = 0, parsedH = 0;
  if (!ParseLong(w.c_str(), 1, MaxSurfaceSide, &parsedW)) return false;
  if (!ParseLong(x + 1, 1, MaxSurfaceSide, &parsedH)) return false;
  *width = static_cast<int>(parsedW);
  *height = static_cast<int>(parsedH);
  return true;
}

bool EndsWith(const std::string& path, const char* ending) {
  const size_t length = strlen(ending);
  // The path must be longer than the ending, so a bare ".png" is no file name; the same test keeps
  // the subtraction from wrapping below zero. Case is ignored, so PICTURE.PNG passes.
  return path.size() > length && strcasecmp(path.c_str() + path.size() - length, ending) == 0;
}

bool EndsWithPng(const std::string& path) { return EndsWith(path, ".png"); }

// The index in names becomes the HostLayer value, so the order here must stay that of the enum:
// "top" is found at 2, which is HostLayer::Top. Names match in lower case only.
bool ParseLayer(const std::string& text, HostLayer* layer) {
  const char* const names[] = {"background", "bottom", "top", "overlay"};
  for (int i = 0; i < 4; ++i) {
    if (text == names[i]) {
      *layer = static_cast<HostLayer>(i);
      return true;
    }
  }
  return false;
}

// Whether the command line asks for a layer run: --delay then belongs to it.
bool HasLayerOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    // The 8 is the length of "--layer=", which catches the form --layer=top as well as the
    // two-word form.
    if (strcmp(argv[i], "--layer") == 0 || strncmp(argv[i], "--layer=", 8) == 0) return true;
  }
  return false;
}

// The first of gossamire's own options on the command line; empty if none.
std::string FirstHostModeOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name.rfind("--", 0) != 0) continue;
    // For --step=0.5 the '=' is at 6, so 4 characters from position 2 give "step". Without an '='
    // find returns npos, the count is huge, and substr stops at the end of the name.
    name = name.substr(2, name.find('=') - 2);
    if (IsHostModeOption(name)) return "--" + name;
  }
  return "";
}

// Says which mode an option belongs to when it is the display mode's.
std::string UnknownOption(const std::string& written, const std::string& bare, int argc,
                          const char* const* argv) {
  if (!IsHackModeOption(bare)) return "unknown option '" + written + "'";
  // The whole command line is searched, not just what came before: with --fps --frames 10 the
  // message about --fps names --frames as the option it clashes with.
  const std::string own = FirstHostModeOption(argc, argv);
  if (own.empty()) return "'--" + bare + "' is an option of the XScreenSaver display mode only";
  return "'--" + bare + "' is an option of the XScreenSaver display mode and does not mix with " +
         "'" + own + "', an option of gossamire's own modes";
}

// Records which options were given, as the values alone cannot tell: Mode starts as Window, so a
// given --window would look like no choice at all. Resolve fills in a default size or frame count
// only where the flag is still false.
struct Flags {
  bool Window = false;
  bool Offscreen = false;
  bool Wayland = false;
  bool Size = false;
  bool Frames = false;
  bool Layer = false;
};

// Resolves the mode and its defaults, and checks options that only make sense
// in one mode.
bool Resolve(const Flags& seen, bool haveDisplay, bool haveWayland, HostOptions* o,
             std::string* error) {
  if (int(seen.Window) + int(seen.Offscreen) + int(seen.Wayland) + int(seen.Layer) > 1) {
    *error = "--window, --offscreen, --wayland and --layer exclude each other";
    return false;
  }
  // A layer run is settled here and returns early, so which displays are present plays no part in
  // it.
  if (seen.Layer) {
    o->Mode = HostMode::Layer;
    // Every doubles as its own flag: its smallest accepted value is 1, so non-zero means it was
    // given.
    if (!o->Out.empty() || !o->Animation.empty() || o->Every || o->Fullscreen || seen.Frames) {
      *error = "--out, --every, --fullscreen and --frames do not mix with --layer";
      return false;
    }
    // The compositor gives the size; this one serves if it leaves it to us.
    if (!seen.Size) o->Width = DefaultWindowWidth, o->Height = DefaultWindowHeight;
    // Only the initial -1 is replaced; a given --delay 0 stays 0.
    if (o->DelayMicroseconds < 0) o->DelayMicroseconds = DefaultWallpaperDelayMicroseconds;
    return true;
  }
  // A first choice between two modes, which the Wayland test below may still replace. With no mode
  // option, an X display gives Window, a Wayland display alone ends as Wayland, and neither gives
  // Offscreen. An explicit --window stays Window even with no display named.
  o->Mode = (seen.Offscreen || (!haveDisplay && !seen.Window)) ? HostMode::Offscreen
                                                               : HostMode::Window;
  if (seen.Wayland || (!haveDisplay && haveWayland && !seen.Window && !seen.Offscreen)) {
    o->Mode = HostMode::Wayland;
    if (!o->Out.empty() || o->Every) {
      *error = "--out and --every need --offscreen";
      return false;
    }
    // The compositor gives the size; this one serves if it leaves it to us.
    if (!seen.Size) o->Width = DefaultWindowWidth, o->Height = DefaultWindowHeight;
    return true;
  }
  if (o->Mode == HostMode::Offscreen) {
    if (o->Fullscreen) {
      *error = "--fullscreen needs a window, not --offscreen";
      return false;
    }
    if (!seen.Size) o->Width = DefaultOffscreenWidth, o->Height = DefaultOffscreenHeight;
    // An offscreen run has no window to close, so it needs a count: 0 would stand for "until
    // closed".
    if (!seen.Frames) o->Frames = DefaultOffscreenFrames;
    // FixedStep, not the value, tells whether a step was given, so --step 0 is kept and not
    // replaced by 1/60.
    if (!o->FixedStep) o->FixedStep = true, o->Step = DefaultOffscreenStep;
  } else {
    if (!o->Out.empty() || !o->Animation.empty() || o->Every) {
      *error = "--out and --every need --offscreen";
      return false;
    }
    if (!seen.Size) o->Width = DefaultWindowWidth, o->Height = DefaultWindowHeight;
  }
  // Only an offscreen run gets here with Every set, the window branch having refused it. An --out
  // of either kind, picture or animation, is enough.
  if (o->Every && o->Out.empty() && o->Animation.empty()) {
    *error = "--every needs --out FILE.png to name the numbered files";
    return false;
  }
  return true;
}

}  // namespace

// Joined once, on the first call; the string is static, so the returned pointer stays valid for
// later use.
const char* HostUsage() {
  static const std::string text = std::string(Usage) + OverlayUsage() + UsageTail;
  return text.c_str();
}

// FirstHostModeOption relies on this list to name the option that clashes, so a new option of
// these modes needs an entry here besides its branch in ParseHostOptions.
bool IsHostModeOption(const std::string& name) {
  static const char* const names[] = {"offscreen", "wayland",  "fullscreen",
                                      "frames",    "step",     "out",
                                      "every",     "settings", "add-to-xscreensaver",
                                      "layer"};
  for (const char* known : names) {
    if (name == known) return true;
  }
  return false;
}

// ParseHostOptions tests this list before its own branches, so a name added here is refused there.
// "delay" is the one exception, let through on a layer run.
bool IsHackModeOption(const std::string& name) {
  static const char* const names[] = {"root", "window-id", "delay", "fps", "display", "visual",
                                      "install"};
  for (const char* known : names) {
    if (name == known) return true;
  }
  return false;
}

bool ParseHostOptions(int argc, const char* const* argv, bool haveDisplay, HostOptions* options,
                      std::string* error) {
  // With no Wayland display reported, a run without an X display or a mode option falls to
  // offscreen.
  return ParseHostOptions(argc, argv, haveDisplay, false, options, error);
}

bool ParseHostOptions(int argc, const char* const* argv, bool haveDisplay, bool haveWayland,
                      HostOptions* options, std::string* error) {
  HostOptions o;
  Flags seen;
  // Found out before the loop, since --delay may come first: in --delay 20000 --layer top the
  // delay is read before the layer is seen.
  const bool layerRun = HasLayerOption(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    std::string value;
    bool hasValue = false;
    size_t equals = name.find('=');
    // Only the first '=' splits, so --out=a=b.png has the value "a=b.png". Arguments with fewer
    // than two dashes are left whole.
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    // Stays empty for anything not starting with two dashes, and an empty name matches none of the
    // option lists.
    const std::string bare = name.rfind("--", 0) == 0 ? name.substr(2) : std::string();
    const bool layerDelay = layerRun && bare == "delay";
    if (IsHackModeOption(bare) && !layerDelay) {
      *error = UnknownOption(argv[i], bare, argc, argv);
      return false;
    }
    // --size is kept out because it has two meanings, told apart further down by its value.
    const bool overlay = IsOverlayOption(bare) && bare != "size";
    auto takesValue = name == "--module" || name == "--size" || name == "--frames" ||
                      name == "--step" || name == "--out" || name == "--every" ||
                      name == "--layer" || layerDelay ||
                      (overlay && OverlayOptionTakesValue(bare));
    // hasValue is kept apart from the value's text: --folder= has an empty value and must not
    // swallow the next argument.
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even if it begins with dashes.
      value = argv[++i];
    } else if (!takesValue && hasValue) {
      *error = name + " takes no value";
      return false;
    }
    // Parsing goes on after an action, so a later bad option is still an error, and of several
    // actions the last one wins.
    if (name == "--help" || name == "-h") {
      o.Action = HostAction::Help;
    } else if (name == "--settings") {
      o.Action = HostAction::Settings;
    } else if (name == "--add-to-xscreensaver") {
      o.Action = HostAction::AddToXScreenSaver;
    } else if (name == "--window") {
      seen.Window = true;
    } else if (name == "--offscreen") {
      seen.Offscreen = true;
    } else if (name == "--wayland") {
      seen.Wayland = true;
    } else if (name == "--layer") {
      if (!ParseLayer(value, &o.Layer)) {
        *error = "bad --layer '" + value + "' (want background, bottom, top or overlay)";
        return false;
      }
      seen.Layer = true;
    } else if (layerDelay) {
      if (!ParseLong(value.c_str(), 0, 10000000L, &o.DelayMicroseconds)) {
        *error = "bad --delay '" + value + "' (want microseconds from 0 to 10000000)";
        return false;
      }
    } else if (name == "--fullscreen") {
      o.Fullscreen = true;
    } else if (name == "--module") {
      // An empty ModulePath already means the default library, so an empty value would pass for no
      // option at all.
      if (value.empty()) {
        *error = "--module needs a path";
        return false;
      }
      o.ModulePath = value;
    } else if (overlay) {
      // A number without an x is the butterfly size: --size 40 sets Overlay.Size and leaves
      // seen.Size false, so the drawing area keeps the mode's default. Both may be given, as in
      // --size 40 --size 800x600. On failure the overlay's message is replaced by one that names
      // both meanings.
      if (!SetOverlayOption(bare, value, &o.Overlay, error)) return false;
    } else if (name == "--size" && value.find_first_of("xX") == std::string::npos) {
      if (!SetOverlayOption("size", value, &o.Overlay, error)) {
        *error = "bad size '" + value + "' (want WxH, each 1 to 16384, or a butterfly size " +
                 "from 0 to 100)";
        return false;
      }
    } else if (name == "--size") {
      if (!ParseSize(value.c_str(), &o.Width, &o.Height)) {
        *error = "bad size '" + value + "' (want WxH, each 1 to 16384)";
        return false;
      }
      seen.Size = true;
    } else if (name == "--frames") {
      if (!ParseLong(value.c_str(), 1, 1000000000L, &o.Frames)) {
        *error = "bad frame count '" + value + "' (want a whole number from 1)";
        return false;
      }
      seen.Frames = true;
    } else if (name == "--step") {
      if (!ParseSeconds(value.c_str(), &o.Step)) {
        *error = "bad time step '" + value + "' (want seconds from 0 to 3600)";
        return false;
      }
      o.FixedStep = true;
    } else if (name == "--out") {
      // The two kinds have separate fields, so one run can have a picture and an animation; a
      // second --out of the same kind replaces the first.
      if (EndsWith(value, ".webp") || EndsWith(value, ".gif")) {
        o.Animation = value;
      } else if (EndsWithPng(value)) {
        o.Out = value;
      } else {
        *error = "bad output file '" + value + "' (want a name ending in .png, .webp or .gif)";
        return false;
      }
    } else if (name == "--every") {
      if (!ParseLong(value.c_str(), 1, 1000000000L, &o.Every)) {
        *error = "bad interval '" + value + "' (want a whole number from 1)";
        return false;
      }
    } else {
      *error = UnknownOption(argv[i], bare, argc, argv);
      return false;
    }
  }
  if (o.Action == HostAction::Run && !Resolve(seen, haveDisplay, haveWayland, &o, error)) {
    return false;
  }
  *options = o;
  return true;
}
