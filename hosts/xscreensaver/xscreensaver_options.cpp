#include "hosts/xscreensaver/xscreensaver_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
    "\n"
    "For this run only, leaving the stored settings as they are:\n"
    "  --count N         number of butterflies, 5 to 100\n"
    "  --size N          average butterfly size, 0 to 100\n"
    "  --speed N         flight speed, 10 to 100\n"
    "  --shadows, --no-shadows\n"
    "                    butterflies cast shadows on the backdrop, or not\n"
    "  --backdrop grab|wallpaper|folder\n"
    "                    the screen as it was, the desktop wallpaper, or random\n"
    "                    pictures from the folder\n"
    "  --folder PATH     the folder of backdrop pictures\n"
    "  --species NAME    one species (its data file's name without .bfly), or\n"
    "                    random for a mix of every species\n"
    "\n"
    "SIGTERM ends the run within a frame, still calling EndStuff.\n";

// Names of options only the hack takes; with them a command line is a hack's.
const char* const HackOnlyNames[] = {"root",   "window-id", "delay",      "fps",      "count",
                                     "speed",  "shadows",   "no-shadows", "backdrop", "folder",
                                     "species", "display",  "visual",     "install"};

bool IsHackOnlyName(const std::string& name) {
  for (const char* known : HackOnlyNames) {
    if (name == known) return true;
  }
  return false;
}

bool ParseWhole(const std::string& text, long minimum, long maximum, long* value) {
  if (text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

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

// A species is a file in the data folder: a plain name, no path.
bool IsSpeciesName(const std::string& name) {
  return !name.empty() && name.size() <= 200 && name.find('/') == std::string::npos &&
         name != "." && name != "..";
}

struct Parser {
  HackOptions o;
  std::string* error;
  bool root = false;
  bool ownWindow = false;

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

  bool Valued(const std::string& name, const std::string& value) {
    if (name == "window-id") {
      if (!ParseWindowId(value.c_str(), &o.WindowId)) return Fail("bad window id '" + value + "'");
      o.Target = HackTarget::GivenWindow;
      return true;
    }
    if (name == "delay") return Range(name, value, 0, 10000000, &o.DelayMicroseconds);
    if (name == "count") return Range(name, value, 5, 100, &o.Overlay.Count);
    if (name == "speed") return Range(name, value, 10, 100, &o.Overlay.Speed);
    if (name == "size") {
      if (value.find_first_of("xX") != std::string::npos) {
        if (ParseWindowSize(value, &o.Width, &o.Height)) return true;
        return Fail("bad size '" + value + "' (want WxH, each 1 to 16384)");
      }
      return Range(name, value, 0, 100, &o.Overlay.Size);
    }
    if (name == "backdrop") {
      const char* const kinds[] = {"grab", "wallpaper", "folder"};
      for (long kind = 0; kind < 3; ++kind) {
        if (value == kinds[kind]) {
          o.Overlay.Backdrop = kind;
          return true;
        }
      }
      return Fail("bad --backdrop '" + value + "' (want grab, wallpaper or folder)");
    }
    if (name == "folder") {
      if (value.empty()) return Fail("--folder needs a path");
      o.Overlay.Folder = value;
      return true;
    }
    if (name == "species") {
      if (!IsSpeciesName(value)) return Fail("bad --species '" + value + "'");
      o.Overlay.Species = value;
      return true;
    }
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

  bool Flag(const std::string& name) {
    if (name == "help" || name == "h") {
      o.Help = true;
    } else if (name == "root") {
      root = true;
    } else if (name == "window") {
      ownWindow = true;
    } else if (name == "fps") {
      o.ShowFps = true;
    } else if (name == "shadows") {
      o.Overlay.Shadows = 1;
    } else if (name == "no-shadows") {
      o.Overlay.Shadows = 0;
    } else if (name != "install") {  // install: a colormap of its own; GL has its visual's
      return Fail("unknown option '" + name + "'");
    }
    return true;
  }

  // A window id wins over --root and --window: xscreensaver-settings runs
  // the configured command ("gossamire --root") with --window-id added for
  // its preview.
  bool Resolve(const char* xsWindowVariable) {
    if (o.Target == HackTarget::GivenWindow) root = ownWindow = false;
    if (root && ownWindow) return Fail("--root and --window exclude each other");
    unsigned long given = 0;
    const bool haveVariable = ParseWindowId(xsWindowVariable, &given);
    if (root || (o.Target != HackTarget::GivenWindow && !ownWindow && haveVariable)) {
      o.Target = haveVariable ? HackTarget::GivenWindow : HackTarget::Root;
      o.WindowId = given;
    }
    if (o.Width == 0) o.Width = DefaultHackWidth, o.Height = DefaultHackHeight;
    return true;
  }
};

bool TakesValue(const std::string& name) {
  return name == "window-id" || name == "delay" || name == "count" || name == "speed" ||
         name == "size" || name == "backdrop" || name == "folder" || name == "species" ||
         name == "module" || name == "display" || name == "visual";
}

// The option's name without its dashes; empty when the argument is no option.
std::string OptionName(const char* argument) {
  if (argument[0] != '-' || argument[1] == '\0') return "";
  return argument + (argument[1] == '-' ? 2 : 1);
}

}  // namespace

const char* HackUsage() { return Usage; }

bool IsHackCommandLine(int argc, const char* const* argv, const char* xsWindowVariable) {
  unsigned long window = 0;
  if (argc <= 1) return ParseWindowId(xsWindowVariable, &window);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-') continue;
    if (argument[1] != '-') {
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
  parser.o.DelayMicroseconds = DefaultHackDelayMicroseconds;
  for (int i = 1; i < argc; ++i) {
    std::string name = OptionName(argv[i]);
    if (name.empty()) return parser.Fail("unexpected argument '" + std::string(argv[i]) + "'");
    std::string value;
    bool hasValue = false;
    const size_t equals = name.find('=');
    if (argv[i][1] == '-' && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    if (TakesValue(name)) {
      if (!hasValue) {
        if (i + 1 >= argc) return parser.Fail("--" + name + " needs a value");
        value = argv[++i];
      }
      if (!parser.Valued(name, value)) return false;
    } else if (hasValue) {
      return parser.Fail("--" + name + " takes no value");
    } else if (!parser.Flag(name)) {
      return false;
    }
  }
  if (!parser.Resolve(xsWindowVariable)) return false;
  *options = parser.o;
  return true;
}
