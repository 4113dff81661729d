/*
 * Paints the pictures the tests put on screen and measures the screenshots taken back. One
 * function gives the colour expected at a pixel, and both the painter and the measuring code use
 * it, so the two agree by construction. The waiting functions run grim, pass its PNG through the
 * same measurement and repeat until the numbers satisfy them or their tries run out. The remaining
 * helpers prepare a settings store, a child environment and a background program, and count
 * summary lines.
 */
#include "tests/support/wayland/screen_look.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

const Rgb TopLeft{224, 32, 32}, TopRight{32, 192, 32}, BottomLeft{32, 64, 224},
    BottomRight{224, 224, 32};

// Halves are integer halves: at 1280 x 720, x 639 is still left and 640 right, y 359 top and 360
// bottom.
Rgb Expected(int x, int y, int width, int height) {
  if (y < height / 2) return x < width / 2 ? TopLeft : TopRight;
  return x < width / 2 ? BottomLeft : BottomRight;
}

// Allows 40 either way per channel. Any two pattern colours differ by more than 80 in some
// channel, so a pixel can be near one of them at most.
bool Near(const unsigned char* p, Rgb c) {
  return std::abs(p[0] - c.R) <= 40 && std::abs(p[1] - c.G) <= 40 && std::abs(p[2] - c.B) <= 40;
}

}  // namespace

void WritePattern(const std::string& path, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = Expected(x, y, width, height);
      unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(c.R);
      p[1] = static_cast<unsigned char>(c.G);
      p[2] = static_cast<unsigned char>(c.B);
    }
  }
  stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3);
}

void WriteSolid(const std::string& path, Rgb colour, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = static_cast<unsigned char>(colour.R);
    pixels[i + 1] = static_cast<unsigned char>(colour.G);
    pixels[i + 2] = static_cast<unsigned char>(colour.B);
  }
  stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3);
}

std::string Describe(const Look& look) {
  return "pattern share " + std::to_string(look.PatternShare) + ", other pixels " +
         std::to_string(look.Foreign) + "; top-left pixel " + std::to_string(look.TopLeftPixel.R) +
         "," + std::to_string(look.TopLeftPixel.G) + "," + std::to_string(look.TopLeftPixel.B);
}

Look LookAt(const std::string& png, int width, int height) {
  Look look;
  int w = 0, h = 0, channels = 0;
  // Asks for three channels whatever the PNG holds, which the steps of 3 below depend on.
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!data) return look;
  // A picture of another size skips the count and keeps a share of 0, but its top-left pixel is
  // still reported.
  look.Loaded = w == width && h == height;
  long matching = 0, counted = 0;
  for (int y = 0; look.Loaded && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // At a width of 1280 this leaves out columns 637 to 643.
      if (std::abs(x - w / 2) < 4 || std::abs(y - h / 2) < 4) continue;
      const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
      ++counted;
      if (Near(p, Expected(x, y, w, h))) {
        // A pattern colour in the wrong quarter lowers the share without counting as foreign, so a
        // mirrored picture is not mistaken for butterflies.
        ++matching;
      } else if (!Near(p, TopLeft) && !Near(p, TopRight) && !Near(p, BottomLeft) &&
                 !Near(p, BottomRight)) {
        ++look.Foreign;
      }
    }
  }
  if (counted) look.PatternShare = static_cast<double>(matching) / static_cast<double>(counted);
  look.TopLeftPixel = {data[0], data[1], data[2]};
  stbi_image_free(data);
  return look;
}

bool ShowsButterfliesOverPattern(const Look& look) {
  return look.Loaded && look.PatternShare > 0.85 && look.Foreign > 150;
}

Look WaitForButterflies(const HeadlessSway& sway, const std::string& output,
                        const std::string& png, double timeoutSeconds) {
  Look look;
  // A timeout of 10 allows at most 20 screenshots; 0 takes none and returns the default look.
  for (double waited = 0.0; waited < timeoutSeconds; waited += 0.5) {
    RunToEnd("grim", {"-o", output, png}, sway.ClientEnv());
    look = LookAt(png);
    if (ShowsButterfliesOverPattern(look)) break;
    usleep(500 * 1000);
  }
  return look;
}

bool WaitForPattern(const HeadlessSway& sway, const std::vector<std::string>& outputs) {
  for (const std::string& output : outputs) {
    const std::string png = sway.Folder() + "/desktop-" + output + ".png";
    Look look;
    for (int tries = 0; tries < 60 && look.PatternShare < 0.99; ++tries) {
      // No pause before the first try, so an output that is ready costs one screenshot.
      if (tries) usleep(250 * 1000);
      RunToEnd("grim", {"-o", output, png}, sway.ClientEnv());
      look = LookAt(png);
    }
    if (look.PatternShare < 0.99) return false;
  }
  return true;
}

std::string WriteRegistry(const std::string& folder) {
  const std::string pictures = folder + "/pictures/";
  mkdir(pictures.c_str(), 0755);
  const std::string path = folder + "/store.reg";
  // The dwords are hexadecimal, so 00000014 is 20. The temporary stream closes at the end of the
  // statement, before the path is returned.
  std::ofstream(path) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                         "\"BGType\"=dword:00000000\n\"MaxBFly\"=dword:00000014\n"
                         "\"BGPath\"=\"" << pictures << "\"\n";
  return path;
}

EnvList With(EnvList env, const EnvList& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// The dot stops at a line's end, so two summary lines give two matches.
static const std::regex Summary("gossamire: \\d+ frames, CPU per frame.*");

int SummaryLines(const std::string& text) {
  int lines = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), Summary);
       it != std::sregex_iterator(); ++it) {
    ++lines;
  }
  return lines;
}


ChildProcess* ShowPatternBackground(const HeadlessSway& sway) {
  const std::string pattern = sway.Folder() + "/pattern.png";
  WritePattern(pattern);
  return new ChildProcess("swaybg", {"-i", pattern, "-m", "stretch"}, sway.ClientEnv());
}
