// bfly make PICTURE --name NAME [-o OUT.bfly] [--mask MASK.png] [--underside PICTURE]
//                   [--preview SHEET.png]
// bfly make DIR [-o FOLDER]
// Without -o the species go into the folder the saver reads them from, so
// the next run shows them.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/frame_output/png_output.h"
#include "support/host_services/species_names.h"
#include "tools/bfly/commands.h"
#include "tools/bfly/files.h"
#include "tools/bfly/make/make_species.h"
#include "tools/bfly/make/picture.h"
#include "tools/bfly/preview.h"
#include "tools/bfly/usage.h"

namespace {

constexpr int kPreviewCell = 256;
constexpr size_t kMaxName = 39;  // the file's name field holds 39 bytes

struct Arguments {
  std::string Input, Out, Name, Underside, Preview, Mask;
  int Scale = kMadeModelScale;
};

bool Parse(int argc, char** argv, Arguments* a, std::string* why) {
  for (int i = 0; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if ((std::strcmp(argv[i], "-o") == 0 || std::strcmp(argv[i], "--out") == 0) && hasValue) {
      a->Out = argv[++i];
    } else if (std::strcmp(argv[i], "--name") == 0 && hasValue) {
      a->Name = argv[++i];
    } else if (std::strcmp(argv[i], "--underside") == 0 && hasValue) {
      a->Underside = argv[++i];
    } else if (std::strcmp(argv[i], "--mask") == 0 && hasValue) {
      a->Mask = argv[++i];
    } else if (std::strcmp(argv[i], "--preview") == 0 && hasValue) {
      a->Preview = argv[++i];
    } else if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 1 || v > 255) {
        *why = "--scale takes 1 to 255";
        return false;
      }
      a->Scale = int(v);
    } else if (argv[i][0] != '-' && a->Input.empty()) {
      a->Input = argv[i];
    } else {
      *why = std::string("unexpected \"") + argv[i] + "\"";
      return false;
    }
  }
  *why = "needs a PICTURE or DIR";
  return !a->Input.empty();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one species; on failure *why holds what was found instead and
// whatever was at out stays as it was.
bool MakeOne(const std::string& picturePath, const std::string& name, const std::string& out,
             const Arguments& a, const RgbaPicture* underside, const RgbaPicture* mask,
             std::string* why) {
  RgbaPicture picture;
  if (!ReadRgbaPicture(picturePath, &picture, why)) return false;
  MakeOptions options;
  options.Name = name;
  options.ModelScale = a.Scale;
  options.Underside = underside;
  options.Mask = mask;
  BflyWriteSpec layout;
  MakeReport report;
  if (!MakeSpeciesFromPicture(picture, options, &layout, &report, why)) return false;
  std::vector<uint8_t> bytes;
  if (!EncodeBflyFile(layout, &bytes, why)) return false;
  if (!ReplaceWholeFile(out, bytes.data(), bytes.size(), why)) return false;
  const std::string chosen =
      report.Candidates > 1
          ? ", the most butterfly-like of " + std::to_string(report.Candidates) + " shapes found"
          : "";
  std::printf("%s: \"%s\", straightened by %.1f degrees, symmetry %.0f%%, %d triangles%s\n",
              out.c_str(), name.c_str(), double(report.Tilt), report.Symmetry * 100.0,
              report.Triangles, chosen.c_str());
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

std::string Stem(const std::string& file) { return file.substr(0, file.rfind('.')); }

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The species file each picture becomes, in the pictures' order. A picture
// whose name an earlier one took (a.jpg, then a.png) gets the first "-N"
// suffix that no picture of the folder takes by its own name, so no species
// of this run replaces another.
std::vector<std::string> SpeciesFileNames(const std::vector<std::string>& files) {
  std::set<std::string> own;
  for (const std::string& file : files) own.insert(Stem(file) + ".bfly");
  std::set<std::string> taken;
  std::vector<std::string> names;
  for (const std::string& file : files) {
    std::string name = Stem(file) + ".bfly";
    for (int n = 2; taken.count(name) != 0; ++n) {
      const std::string suffixed = Stem(file) + "-" + std::to_string(n) + ".bfly";
      if (own.count(suffixed) == 0) name = suffixed;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

// The output folder, made with every missing folder above it, one level at
// a time: a level that exists must be a folder (or a link to one), and no
// level is ever removed or replaced. On failure *why says which level and why.
bool ReadyOutputFolder(const std::string& folder, std::string* why) {
  if (IsDirectory(folder)) return true;
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    if (!level.empty() && level.back() != '/' && !IsDirectory(level)) {
      if (mkdir(level.c_str(), 0777) != 0) {
        *why = level + ": " + std::strerror(errno);
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  std::printf("made folder %s\n", folder.c_str());
  return true;
}

// "[2/3] a.png", and when the species goes under another name, why.
void SayProgress(size_t index, size_t count, const std::string& file, const std::string& name,
                 const std::map<std::string, std::string>& pictureOf) {
  const std::string own = Stem(file) + ".bfly";
  const auto owner = pictureOf.find(own);
  if (name == own || owner == pictureOf.end()) {
    std::printf("[%zu/%zu] %s\n", index + 1, count, file.c_str());
  } else {
    std::printf("[%zu/%zu] %s, as %s: %s is %s's\n", index + 1, count, file.c_str(), name.c_str(),
                own.c_str(), owner->second.c_str());
  }
  std::fflush(stdout);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
  std::string reason;
  if (!ReadyOutputFolder(a.Out, &reason)) {
    std::fprintf(stderr, "bfly make: %s is not a folder and cannot be made: %s\n", a.Out.c_str(),
                 reason.c_str());
    return 1;
  }
  const std::vector<std::string> names = SpeciesFileNames(files);
  std::map<std::string, std::string> pictureOf;  // species file name -> its picture
  std::vector<std::string> skipped, written;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    SayProgress(i, files.size(), file, names[i], pictureOf);
    pictureOf[names[i]] = file;
    std::string why;
    const std::string out = a.Out + (a.Out.back() == '/' ? "" : "/") + names[i];
    if (MakeOne(a.Input + "/" + file, NameFromFile(file), out, a, nullptr, nullptr, &why)) {
      written.push_back(out);
    } else {
      skipped.push_back(file + ": " + why);
    }
  }
  // What is there now, not what was meant to be.
  const long made = std::count_if(written.begin(), written.end(), IsRegularFile);
  std::printf("made %ld of %zu species\n", made, files.size());
  if (!skipped.empty()) {
    std::printf("skipped:\n");
    for (const std::string& s : skipped) std::printf("  %s\n", s.c_str());
  }
  return made > 0 ? 0 : 1;
}

}  // namespace

int RunMake(int argc, char** argv) {
  Arguments a;
  std::string why;
  if (!Parse(argc, argv, &a, &why)) return UsageError("make", why);
  if (IsDirectory(a.Input)) {
    // Each picture would need its own mask: --mask is for one picture.
    if (!a.Name.empty() || !a.Underside.empty() || !a.Preview.empty() || !a.Mask.empty()) {
      return UsageError("make", "a DIR takes no --name, --mask, --underside or --preview");
    }
    if (a.Out.empty()) a.Out = SpeciesFolder();
    return MakeFolder(a);
  }
  if (a.Name.empty() || a.Name.size() > kMaxName) {
    return UsageError("make", "--name takes a name of 1 to " + std::to_string(kMaxName) + " bytes");
  }
  if (a.Out.empty()) {
    // Named after the picture, as in a folder's run.
    const std::string folder = SpeciesFolder();
    if (!ReadyOutputFolder(folder, &why)) {
      std::fprintf(stderr, "bfly make: the species folder %s cannot be made: %s\n", folder.c_str(),
                   why.c_str());
      return 1;
    }
    const std::string stem = Stem(BaseName(a.Input));
    a.Out = folder + (stem.empty() ? "species" : stem) + ".bfly";
  }
  RgbaPicture underside, mask;
  if ((!a.Underside.empty() && !ReadRgbaPicture(a.Underside, &underside, &why)) ||
      (!a.Mask.empty() && !ReadRgbaPicture(a.Mask, &mask, &why))) {
    std::fprintf(stderr, "bfly make: %s\n", why.c_str());
    return 1;
  }
  if (!MakeOne(a.Input, a.Name, a.Out, a, a.Underside.empty() ? nullptr : &underside,
               a.Mask.empty() ? nullptr : &mask, &why)) {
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
