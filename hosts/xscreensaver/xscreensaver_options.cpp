/*
 * Reads the command line of the XScreenSaver display mode and decides whether a command line is
 * one at all. IsHackCommandLine makes that choice from option names alone, without checking
 * values. ParseHackOptions then walks the arguments, splits each into name and value, and hands it
 * to Parser, where Valued takes options with a value and Flag those without. Resolve runs last,
 * since the window to draw on depends on several options and on XSCREENSAVER_WINDOW together. The
 * first error stops the parse with its message in error.
 */
#include "hosts/xscreensaver/xscreensaver_options.h"

#include <cstring>

#include "hosts/common/options.h"
#include "hosts/common/settings_overlay.h"
#include "support/host_services/window_id.h"

namespace {

const char Usage[] =
    "Usage: gossamire [--root | --window | --window-id ID] [options]\n"
    "Runs Gossamire as an XScreenSaver display mode. Every option may be written\n"
    "with one dash or two.\n"
    "\n"
    "  --root            draw on the window XScreenSaver names in XSCREENSAVER_WINDOW,\n"
    "                    else on the root window\n"
    "  --window          draw on a window of its own (the default without\n"
    "                    XSCREENSAVER_WINDOW)\n"
    "  --window-id ID    draw on the window ID (hexadecimal with 0x, or decimal),\n"
    "                    even with --root or --window\n"
    "  --size WxH        the size of a window of its own (1024x768)\n"
    "  --display NAME    the X display (default: DISPLAY)\n"
    "  --delay USECS     the least time from one frame to the next, in\n"
    "                    microseconds (30000: about 33 frames a second; 0: no cap)\n"
    "  --fps             show the frame rate\n"
    "  --module PATH     the module to load (default: libgossamire.so beside this program)\n"
    "\n";

const char UsageTail[] =
    "\n"
    "SIGTERM ends the run within a frame, still calling EndStuff.\n"
    "gossamire's own modes (--offscreen, --wayland, a window with --frames, ...)\n"
    "are listed by 'gossamire --help'.\n";

// Names that make a command line a hack's, unless one of gossamire's own
// options is there too.
const char* const HackOnlyNames[] = {"root",   "window-id", "delay",      "fps",      "count",
                                     "speed",  "shadows",   "no-shadows", "backdrop", "folder",
                                     "species", "display",  "visual",     "install"};

// Compares whole names, so the caller must already have cut off the dashes and any "=value".
bool IsHackOnlyName(const std::string& name) {
  for (const char* known : HackOnlyNames) {
    if (name == known) return true;
  }
  return false;
}

// Splits at the first x of either case: "800x600" gives 800 and 600. Both sides must parse before
// either output is written, so a bad size leaves them as they were.
bool ParseWindowSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long w = 0, h = 0;
  if (!ParseWhole(text.substr(0, x), 1, 16384, &w) || !ParseWhole(text.substr(x + 1), 1, 16384, &h))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// The option as written, and to which mode it belongs when it is the
// host's own.
std::string UnknownOption(const std::string& written, const std::string& name) {
  if (IsHostModeOption(name)) {
    return "'" + written + "' is an option of gossamire's own modes (--window, --offscreen, " +
           "--wayland), not of the XScreenSaver display mode";
  }
  return "unknown option '" + written + "'";
}

// Collects the options in o, apart from the caller's, until the whole line has proved valid. The
// error pointer must be set before any method runs. The two flags only record what was asked;
// Resolve turns them into a target.
struct Parser {
  HackOptions o;
  std::string* error;
  bool root = false;
  bool ownWindow = false;

  // The constant false lets a caller report and give up in one statement.
  bool Fail(const std::string& reason) {
    *error = reason;
    return false;
  }

  bool Range(const std::string& name, const std::string& value, long low, long high,
             long* into) {
    if (ParseWhole(value, low, high, into)) return true;
    return Fail("bad --" + name + " '" + value + "' (want a whole number from " +
                std::to_string(low) + " to " + std::to_string(high) + ")");
  }

  // Handles the names TakesValue accepts. A name added there but not here would reach the last
  // return and be accepted without effect.
  bool Valued(const std::string& name, const std::string& value) {
    if (name == "window-id") {
      if (!ParseWindowId(value.c_str(), &o.WindowId)) return Fail("bad window id '" + value + "'");
      o.Target = HackTarget::GivenWindow;
      return true;
    }
    if (name == "delay") return Range(name, value, 0, 10000000, &o.DelayMicroseconds);
    // Only a value with an x in it is a window size; any other value of this name goes on to the
    // overlay check below.
    if (name == "size" && value.find_first_of("xX") != std::string::npos) {
      if (ParseWindowSize(value, &o.Width, &o.Height)) return true;
      return Fail("bad size '" + value + "' (want WxH, each 1 to 16384)");
    }
    if (IsOverlayOption(name)) return SetOverlayOption(name, value, &o.Overlay, error);
    if (name == "module") {
      if (value.empty()) return Fail("--module needs a path");
      o.ModulePath = value;
      return true;
    }
    if (name == "display") {
      o.Display = value;
      return true;
    }
    return true;  // visual: the window's own visual decides
  }

  bool Flag(const std::string& written, const std::string& name) {
    if (name == "help" || name == "h") {
      o.Help = true;
    } else if (name == "root") {
      root = true;
    } else if (name == "window") {
      ownWindow = true;
    } else if (name == "fps") {
      o.ShowFps = true;
    } else if (IsOverlayOption(name)) {
      // Overlay options that need no value are passed on with an empty one.
      return SetOverlayOption(name, "", &o.Overlay, error);
    } else if (name != "install") {  // install: a colormap of its own; GL has its visual's
      return Fail(UnknownOption(written, name));
    }
    return true;
  }

  // A window id wins over --root and --window: xscreensaver-settings runs
  // the configured command ("gossamire --root") with --window-id added for
  // its preview.
  bool Resolve(const char* xsWindowVariable) {
    // Clearing both flags first also means that --root and --window together are no error once a
    // window id is given.
    if (o.Target == HackTarget::GivenWindow) root = ownWindow = false;
    if (root && ownWindow) return Fail("--root and --window exclude each other");
    unsigned long given = 0;
    const bool haveVariable = ParseWindowId(xsWindowVariable, &given);
    // The variable's window is used for --root, and also when no target was named. With --root and
    // no variable the target is the root window; with --window the variable is ignored. In the
    // remaining case Target keeps its initial value.
    if (root || (o.Target != HackTarget::GivenWindow && !ownWindow && haveVariable)) {
      o.Target = haveVariable ? HackTarget::GivenWindow : HackTarget::Root;
      o.WindowId = given;
    }
    // Zero width stands for no size given, as ParseWindowSize accepts nothing below 1.
    if (o.Width == 0) o.Width = DefaultHackWidth, o.Height = DefaultHackHeight;
    return true;
  }
};

// Decides whether ParseHackOptions may consume the next argument, so it must agree with the names
// Valued handles.
bool TakesValue(const std::string& name) {
  return name == "window-id" || name == "delay" || OverlayOptionTakesValue(name) ||
         name == "module" || name == "display" || name == "visual";
}

// The option's name without its dashes; empty when the argument is no option.
std::string OptionName(const char* argument) {
  // A lone "-" is no option, and "--" yields an empty name as well, so ParseHackOptions rejects
  // both as unexpected arguments.
  if (argument[0] != '-' || argument[1] == '\0') return "";
  return argument + (argument[1] == '-' ? 2 : 1);
}

}  // namespace

const char* HackUsage() {
  // Static, so the returned pointer stays valid after the call; the text is put together once, on
  // first use.
  static const std::string text = std::string(Usage) + OverlayUsage() + UsageTail;
  return text.c_str();
}

bool IsHackCommandLine(int argc, const char* const* argv, const char* xsWindowVariable) {
  unsigned long window = 0;
  // Without arguments the variable alone decides: a valid window id in it means XScreenSaver
  // started the program.
  if (argc <= 1) return ParseWindowId(xsWindowVariable, &window);
  // One of gossamire's own options makes the command line the host's, whose
  // parser takes the settings options with it and names any that do not mix.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // This pass covers the whole line before the next one looks for hack names, so the order of
    // the options does not matter. Without an "=" the count is huge and substr takes the rest of
    // the argument.
    if (argument.rfind("--", 0) == 0 && IsHostModeOption(argument.substr(2, argument.find('=') - 2)))
      return false;
  }
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-') continue;
    if (argument[1] != '-') {
      // Any option with a single dash marks a hack's command line, "-root" for example; "-h" and a
      // lone "-" decide nothing.
      if (std::strcmp(argument, "-h") != 0 && argument[1] != '\0') return true;
      continue;
    }
    std::string name = argument + 2;
    name = name.substr(0, name.find('='));
    if (IsHackOnlyName(name)) return true;
  }
  return false;
}

bool ParseHackOptions(int argc, const char* const* argv, const char* xsWindowVariable,
                      HackOptions* options, std::string* error) {
  Parser parser;
  parser.error = error;
  // Set before the loop so that --delay can override it, 0 included, which means no cap.
  parser.o.DelayMicroseconds = DefaultHackDelayMicroseconds;
  for (int i = 1; i < argc; ++i) {
    std::string name = OptionName(argv[i]);
    if (name.empty()) return parser.Fail("unexpected argument '" + std::string(argv[i]) + "'");
    std::string value;
    bool hasValue = false;
    const size_t equals = name.find('=');
    // "--delay=20000" becomes the name "delay" and the value "20000"; the name must be cut before
    // TakesValue compares it.
    if (argv[i][1] == '-' && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    if (TakesValue(name)) {
      if (!hasValue) {
        if (i + 1 >= argc) return parser.Fail("--" + name + " needs a value");
        // The next argument is taken whatever it looks like, even with a leading dash, and the
        // loop then skips it.
        value = argv[++i];
      }
      if (!parser.Valued(name, value)) return false;
    } else if (hasValue) {
      return parser.Fail("--" + name + " takes no value");
    } else if (!parser.Flag(argv[i], name)) {
      return false;
    }
  }
  // The caller's options are written only after this succeeds, so a failed parse leaves them
  // unchanged.
  if (!parser.Resolve(xsWindowVariable)) return false;
  *options = parser.o;
  return true;
}
