#include <cstdint>
#include <cstring>

#include "backdrop/backdrop.h"
#include "base/random.h"
#include "settings/file_search.h"

namespace {

// In the order of the draw: every .jpg, then every .gif, then every .bmp.
constexpr const char* PicturePatterns[] = {"*.jpg", "*.gif", "*.bmp"};
constexpr int PatternCount = 3;

}  // namespace

bool PickRandomPicture(const char* folder, char* name) {
  // One listing for all three: a folder of many files is read once.
  MatchingNames lists[PatternCount];
  ListMatchingFiles(folder, PicturePatterns, PatternCount, lists);
  size_t total = 0;
  for (const MatchingNames& list : lists) total += list.Starts.size();
  if (total < 1 || total > static_cast<size_t>(INT32_MAX)) return false;
  // One draw over all of them, so every picture has about the same chance.
  size_t r = static_cast<size_t>(RandomNext() % static_cast<int>(total));
  for (const MatchingNames& list : lists) {
    if (r < list.Starts.size()) {
      // Every listed name fits name[260] with its zero.
      const char* picked = MatchingName(list, r);
      std::memcpy(name, picked, std::strlen(picked) + 1);
      return true;
    }
    r -= list.Starts.size();
  }
  return false;
}
