#include <cstdint>
#include <string>
#include <vector>

#include "backdrop/backdrop.h"
#include "platform/random.h"
#include "settings/file_search.h"

namespace {

// In the order of the draw: every .jpg, then every .gif, then every .bmp.
constexpr const char* PicturePatterns[] = {"*.jpg", "*.gif", "*.bmp"};
constexpr int PatternCount = 3;

}  // namespace

bool PickRandomPicture(const char* folder, char* name) {
  // One listing for all three: a folder of many files is read once.
  std::vector<std::string> lists[PatternCount];
  ListMatchingFiles(folder, PicturePatterns, PatternCount, lists);
  size_t total = 0;
  for (const auto& list : lists) total += list.size();
  if (total < 1 || total > static_cast<size_t>(INT32_MAX)) return false;
  // One draw over all of them, so every picture has about the same chance.
  size_t r = static_cast<size_t>(RandomNext() % static_cast<int>(total));
  for (const auto& list : lists) {
    if (r < list.size()) {
      const std::string& picked = list[r];
      // Every listed name fits name[260] with its zero.
      picked.copy(name, picked.size());
      name[picked.size()] = '\0';
      return true;
    }
    r -= list.size();
  }
  return false;
}
