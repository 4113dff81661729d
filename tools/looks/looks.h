// The measures of species_looks.
#ifndef GOSSAMIRE_TOOLS_LOOKS_LOOKS_H
#define GOSSAMIRE_TOOLS_LOOKS_LOOKS_H

#include <cstdint>
#include <string>
#include <vector>

// The two silhouettes of a species seen from above with its wings flat:
// "drawn" is what the normal pass covers (texture alpha included), "shadow"
// the bare geometry, which is what the shadow pass flattens.
struct SilhouetteMatch {
  double DrawnIou = 0;
  double ShadowIou = 0;
  // Mean absolute difference of the red, green and blue values (0..255) of
  // the unlit texels over the pixels both species draw.
  double ColourDifference = 0;
};

// Renders both species at size × size pixels in one frame fitted to the
// reference species and compares their silhouettes (intersection over
// union). With fitEach, each species gets the frame that fits its own drawn
// silhouette instead, so shapes compare whatever their sizes. With outPrefix
// set, writes the four masks as PNG files.
bool CompareSilhouettes(const std::string& reference, const std::string& other, int size,
                        const std::string& outPrefix, SilhouetteMatch* match, std::string* error,
                        bool fitEach = false);

// The species from above with its wings flat, unlit, filling most of a
// size × size picture: RGBA rows top first, alpha 255 where it is drawn.
bool RenderTopView(const std::string& path, int size, std::vector<uint8_t>* rgba, std::string* error);

struct BrightnessOptions {
  std::string Folder;      // butterfly data folder, ending with '/'
  int Count = 20;          // butterflies, a random mix of the folder's species
  double Seconds = 30.0;   // measured flight time
  double Warmup = 10.0;    // flight before measuring, so the swarm is in view
  int Width = 1280, Height = 720;
  int Every = 2;           // frames at 30 per second; every n-th is measured
  std::string Out;         // when set, the last measured frame as lit and unlit (PNG)
};

struct BrightnessResult {
  double Lit = 0;       // mean brightness of butterfly pixels as drawn (0..255)
  double Texel = 0;     // mean brightness of the texels those pixels show
  long Pixels = 0;      // butterfly pixels counted over all measured frames
  long Dark = 0;        // of those, pixels lit at under a quarter of their texel
  int Frames = 0;
};

bool MeasureBrightness(const BrightnessOptions& options, BrightnessResult* result,
                       std::string* error);

#endif
