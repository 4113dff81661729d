// bfly pack -o OUT.bfly --name NAME --scale N --model M.ms3d
//           [--alpha-map A.tga] --texture T.tga[:MODE] ...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/bfly/commands.h"
#include "tools/bfly/files.h"
#include "tools/bfly/inspect.h"
#include "tools/bfly/usage.h"
#include "tools/bflywrite/bfly_writer.h"

namespace {

struct TextureArgument {
  // Whole argument, or the part before the last colon when what follows names a mode.
  std::string Path;
  uint32_t Mode = BflyModeOpaque;
};

struct PackArguments {
  std::string Out, Name, Model, AlphaMap;
  // -1 stands for "not given": ParseScale only stores 0 to 255, so a negative value after parsing
  // means --scale was absent.
  int Scale = -1;
  // Kept apart from Name because an empty name is accepted, as long as --name was given.
  bool HasName = false;
  std::vector<TextureArgument> Textures;
};

// Returns the exit status 1, so that RunPack can print the reason and leave in one statement.
int Refuse(const std::string& text) {
  std::fprintf(stderr, "bfly pack: %s\n", text.c_str());
  return 1;
}

// Leaves *mode alone when the word is unknown; ParseTexture relies on that to keep its opaque
// default.
bool ParseMode(const std::string& word, uint32_t* mode) {
  if (word == "0" || word == "opaque") *mode = BflyModeOpaque;
  else if (word == "1" || word == "colour-key" || word == "color-key" || word == "key") *mode = BflyModeColourKey;
  else if (word == "2" || word == "brightness") *mode = BflyModeBrightness;
  else return false;
  return true;
}

// "T.tga:MODE"; a suffix after the last colon that is no mode stays part of
// the path.
TextureArgument ParseTexture(const std::string& text) {
  TextureArgument t;
  t.Path = text;
  const std::size_t colon = text.rfind(':');
  // "a.tga:key" becomes path "a.tga" with the colour-key mode, while "x:a.tga" stays whole because
  // "a.tga" is no mode.
  if (colon != std::string::npos && ParseMode(text.substr(colon + 1), &t.Mode)) {
    t.Path = text.substr(0, colon);
  }
  return t;
}

bool ParseScale(const char* text, int* scale) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The first test catches text without digits, the second trailing characters as in "12x".
  // Numbers too large for a long come back from strtol as its limits, so the range test refuses
  // them too.
  if (end == text || *end != '\0' || value < 0 || value > 255) return false;
  *scale = static_cast<int>(value);
  return true;
}

bool ParseArguments(int argc, char** argv, PackArguments* a, std::string* error) {
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    // Every option takes a value, so words are read in pairs and a lone last word is refused
    // before it is even looked up. A repeated option replaces the earlier value, but each
    // --texture adds one.
    if (i + 1 >= argc) {
      *error = "missing value after " + option;
      return false;
    }
    const char* value = argv[++i];
    if (option == "-o") a->Out = value;
    else if (option == "--name") { a->Name = value; a->HasName = true; }
    else if (option == "--model") a->Model = value;
    else if (option == "--alpha-map") a->AlphaMap = value;
    else if (option == "--texture") a->Textures.push_back(ParseTexture(value));
    else if (option == "--scale") {
      if (!ParseScale(value, &a->Scale)) {
        *error = std::string("scale must be a whole number from 0 to 255, not \"") + value + "\"";
        return false;
      }
    } else {
      *error = "unknown option " + option;
      return false;
    }
  }
  if (a->Out.empty() || !a->HasName || a->Scale < 0 || a->Model.empty() || a->Textures.empty()) {
    *error = "-o, --name, --scale, --model and at least one --texture are needed";
    return false;
  }
  return true;
}

bool AddFile(const std::string& path, uint32_t kind, uint32_t mode, BflyWriteSpec* contents,
             std::string* error) {
  BflyWriteEntry entry{kind, mode, {}};
  // The entry joins the contents only once its file has been read, so a failure adds nothing.
  if (!ReadWholeFile(path, &entry.Data)) {
    *error = "cannot read " + path;
    return false;
  }
  contents->Entries.push_back(std::move(entry));
  return true;
}

}  // namespace

int RunPack(int argc, char** argv) {
  PackArguments a;
  std::string error;
  if (!ParseArguments(argc, argv, &a, &error)) return UsageError("pack", error);
  // size() counts bytes, so a name with multi-byte characters reaches the limit sooner.
  if (a.Name.size() > 39) return Refuse("the name is longer than 39 bytes");

  BflyWriteSpec contents;
  contents.Name = a.Name;
  // The cast loses nothing, since ParseArguments lets only 0 to 255 through.
  contents.ModelScale = static_cast<uint8_t>(a.Scale);
  contents.HasAlphaMap = !a.AlphaMap.empty();
  if (!AddFile(a.Model, BflyKindModel, 0, &contents, &error)) return Refuse(error);
  // The alpha map is stored with the same kind as the textures, so its place before them and
  // HasAlphaMap tell it apart.
  if (contents.HasAlphaMap && !AddFile(a.AlphaMap, BflyKindTexture, 0, &contents, &error)) {
    return Refuse(error);
  }
  // Textures keep their command-line order.
  for (const TextureArgument& t : a.Textures) {
    if (!AddFile(t.Path, BflyKindTexture, t.Mode, &contents, &error)) return Refuse(error);
  }

  // Everything the species loader will read must read here, before anything
  // is written.
  std::vector<uint8_t> bytes;
  if (!EncodeBflyFile(contents, &bytes, &error)) return Refuse(error);
  Inspection in;
  if (!InspectBflyBytes(bytes, &in, &error)) return Refuse("refused: " + error);
  if (!ReplaceWholeFile(a.Out, bytes.data(), bytes.size(), &error)) return Refuse(error);
  // The entry count includes the model and the alpha map: with both and two textures it prints 4.
  std::printf("%s: \"%s\", %zu entries, %zu bytes\n", a.Out.c_str(), a.Name.c_str(),
              contents.Entries.size(), bytes.size());
  return 0;
}
