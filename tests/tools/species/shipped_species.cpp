/*
 * Reads a species file into plain structures that tests can inspect, and lists the files there are
 * to read. Entry 0 is the model and the later entries are images, decoded in order because an
 * alpha map, always entry 1, is needed to convert the textures after it. The first failure puts a
 * text in Error and ends the load, leaving what was read before it in place.
 */
#include "tests/tools/species/shipped_species.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "formats/texture_rgba.h"
#include "formats/tga.h"

void LoadShippedSpecies(const std::string& folder, const std::string& file_name, ShippedSpecies* s) {
  s->FileName = file_name;
  BflyFile file;
  if (!file.Open((folder + "/" + file_name).c_str())) {
    s->Error = BflyErrorText(file.Error);
    return;
  }
  s->Header = file.Header;
  if (!file.SelectEntry(0)) {
    s->Error = "no model entry";
    return;
  }
  const Ms3dStatus model = ParseMs3d(s->Model, file);
  if (model != Ms3dStatus::Ok) {
    s->Error = Ms3dStatusText(model);
    return;
  }
  const bool alpha_map = file.Header.HasAlphaMap != 0;
  for (uint32_t i = 1; i < file.Header.EntryCount; ++i) {
    ShippedImage img;
    img.Kind = file.Entries[i].Kind;
    img.Mode = file.Entries[i].TransparencyMode;
    uint8_t head[3] = {};
    // The image type is byte 2 of the TGA header. Selecting the entry again goes back to its
    // start, where the decoder has to begin.
    if (!file.SelectEntry(int32_t(i)) || !file.Read(head, 3) || !file.SelectEntry(int32_t(i))) {
      s->Error = "entry " + std::to_string(i) + " cannot be read";
      return;
    }
    img.Type = head[2];
    img.Image = std::make_unique<TextureImage>();
    const TgaStatus status = DecodeTga(*img.Image, &file, 8192);
    if (status != TgaStatus::Ok) {
      s->Error = "entry " + std::to_string(i) + ": " + TgaStatusText(status);
      return;
    }
    if (!(alpha_map && i == 1)) {
      img.Rgba.resize(size_t(img.Image->Width) * img.Image->Height * 4);
      if (alpha_map) {
        // Entry 1 was stored first, so the map is at index 0 by the time a texture needs it.
        const TextureImage& map = *s->Images[0].Image;
        if (!AlphaMapCovers(*img.Image, map)) {
          s->Error = "alpha map smaller than a texture";
          return;
        }
        ConvertToRgbaWithAlphaMap(*img.Image, map, img.Rgba.data());
      } else {
        ConvertToRgba(*img.Image, img.Mode, img.Rgba.data());
      }
    }
    s->Images.push_back(std::move(img));
  }
}

int JointIndex(const Ms3dModel& m, const char* name) {
  for (int i = 0; i < m.JointCount; ++i) {
    if (std::strcmp(m.Joints[i].Name, name) == 0) return i;
  }
  return -1;
}

std::vector<std::string> SpeciesFiles() {
  std::vector<std::string> names;
  if (DIR* d = opendir(SPECIES_DIR)) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".bfly") == 0) names.push_back(n);
    }
    closedir(d);
  }
  // Directory order is unspecified; sorting gives the tests the same order on each run.
  std::sort(names.begin(), names.end());
  return names;
}
