// bfly make PICTURE --name NAME -o OUT.bfly [--underside PICTURE] [--preview SHEET.png]
// bfly make DIR -o FOLDER
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "hosts/frame_output/png_output.h"
#include "make/make_species.h"
#include "make/picture.h"
#include "preview.h"

namespace {

constexpr int kPreviewCell = 256;
constexpr size_t kMaxName = 39;  // the file's name field holds 39 bytes

int MakeUsage() {
  std::fprintf(stderr,
               "usage: bfly make PICTURE --name NAME -o OUT.bfly [--underside PICTURE]\n"
               "                 [--preview SHEET.png] [--scale N]\n"
               "       bfly make DIR -o FOLDER [--scale N]\n"
               "  PICTURE: a butterfly seen from above, wings spread, head toward the top,\n"
               "  on a plain or simple background (JPEG, PNG, WebP, GIF or BMP)\n");
  return 2;
}

struct Arguments {
  std::string Input, Out, Name, Underside, Preview;
  int Scale = kMadeModelScale;
};

bool Parse(int argc, char** argv, Arguments* a) {
  for (int i = 0; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if ((std::strcmp(argv[i], "-o") == 0 || std::strcmp(argv[i], "--out") == 0) && hasValue) {
      a->Out = argv[++i];
    } else if (std::strcmp(argv[i], "--name") == 0 && hasValue) {
      a->Name = argv[++i];
    } else if (std::strcmp(argv[i], "--underside") == 0 && hasValue) {
      a->Underside = argv[++i];
    } else if (std::strcmp(argv[i], "--preview") == 0 && hasValue) {
      a->Preview = argv[++i];
    } else if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 1 || v > 255) return false;
      a->Scale = int(v);
    } else if (argv[i][0] != '-' && a->Input.empty()) {
      a->Input = argv[i];
    } else {
      return false;
    }
  }
  return !a->Input.empty() && !a->Out.empty();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one species; on failure *why holds what was found instead and
// nothing is written.
bool MakeOne(const std::string& picturePath, const std::string& name, const std::string& out,
             const Arguments& a, const RgbaPicture* underside, std::string* why) {
  RgbaPicture picture;
  if (!ReadRgbaPicture(picturePath, &picture, why)) return false;
  MakeOptions options;
  options.Name = name;
  options.ModelScale = a.Scale;
  options.Underside = underside;
  BflyWriteSpec layout;
  MakeReport report;
  if (!MakeSpeciesFromPicture(picture, options, &layout, &report, why)) return false;
  std::vector<uint8_t> bytes;
  if (!EncodeBflyFile(layout, &bytes, why)) return false;
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    *why = "cannot write " + out;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) {
    std::remove(out.c_str());
    *why = "cannot write " + out;
    return false;
  }
  std::printf("%s: \"%s\", straightened by %.1f degrees, symmetry %.0f%%, %d triangles\n",
              out.c_str(), name.c_str(), double(report.Tilt), report.Symmetry * 100.0,
              report.Triangles);
  return true;
}

// A display name from a file name: the stem, with separators as spaces.
std::string NameFromFile(const std::string& file) {
  std::string stem = file.substr(0, file.rfind('.'));
  for (char& c : stem) {
    if (c == '_' || c == '-') c = ' ';
  }
  if (stem.size() > kMaxName) stem.resize(kMaxName);
  return stem;
}

bool LooksLikePicture(const std::string& file) {
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = file.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"jpg", "jpeg", "png", "webp", "gif", "bmp"}) {
    if (ext == known) return true;
  }
  return false;
}

int MakeFolder(const Arguments& a) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(a.Input.c_str())) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.' && LooksLikePicture(e->d_name)) files.push_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "bfly make: no pictures (JPEG, PNG, WebP, GIF, BMP) in %s\n", a.Input.c_str());
    return 1;
  }
  if (!IsDirectory(a.Out)) {
    std::fprintf(stderr, "bfly make: %s is not a folder\n", a.Out.c_str());
    return 1;
  }
  std::vector<std::string> skipped;
  int made = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::printf("[%zu/%zu] %s\n", i + 1, files.size(), file.c_str());
    std::fflush(stdout);
    const std::string stem = file.substr(0, file.rfind('.'));
    std::string why;
    if (MakeOne(a.Input + "/" + file, NameFromFile(file), a.Out + "/" + stem + ".bfly", a, nullptr, &why)) {
      ++made;
    } else {
      skipped.push_back(file + ": " + why);
    }
  }
  std::printf("made %d of %zu species\n", made, files.size());
  if (!skipped.empty()) {
    std::printf("skipped:\n");
    for (const std::string& s : skipped) std::printf("  %s\n", s.c_str());
  }
  return made > 0 ? 0 : 1;
}

}  // namespace

int RunMake(int argc, char** argv) {
  Arguments a;
  if (!Parse(argc, argv, &a)) return MakeUsage();
  if (IsDirectory(a.Input)) {
    if (!a.Name.empty() || !a.Underside.empty() || !a.Preview.empty()) return MakeUsage();
    return MakeFolder(a);
  }
  if (a.Name.empty() || a.Name.size() > kMaxName) {
    std::fprintf(stderr, "bfly make: --name takes a name of 1 to %zu bytes\n", kMaxName);
    return 2;
  }
  RgbaPicture underside;
  std::string why;
  if (!a.Underside.empty() && !ReadRgbaPicture(a.Underside, &underside, &why)) {
    std::fprintf(stderr, "bfly make: %s\n", why.c_str());
    return 1;
  }
  if (!MakeOne(a.Input, a.Name, a.Out, a, a.Underside.empty() ? nullptr : &underside, &why)) {
    std::fprintf(stderr, "bfly make: %s: %s\n", a.Input.c_str(), why.c_str());
    return 1;
  }
  if (a.Preview.empty()) return 0;
  PreviewSheet sheet;
  if (!RenderPreviewSheet(a.Out, kPreviewCell, &sheet, &why) ||
      !WriteFramePng(a.Preview, sheet.Width, sheet.Height, sheet.Rgba.data())) {
    std::fprintf(stderr, "bfly make: the species is made, but no preview: %s\n",
                 why.empty() ? ("cannot write " + a.Preview).c_str() : why.c_str());
    return 1;
  }
  return 0;
}
