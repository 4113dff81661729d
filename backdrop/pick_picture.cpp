#include "backdrop/backdrop.h"
#include "platform/random.h"
#include "settings/file_search.h"

bool PickRandomPicture(const char* folder, char* name) {
  const int jpg = CountMatchingFiles(folder, "*.jpg");
  const int gif = CountMatchingFiles(folder, "*.gif");
  const int bmp = CountMatchingFiles(folder, "*.bmp");
  const int total = jpg + gif + bmp;
  if (total < 1) return false;
  // One draw over all of them, so every picture has about the same chance.
  int r = RandomNext() % total;
  if (r < jpg) return FindNthMatchingFile(folder, name, "*.jpg", r);
  r -= jpg;
  if (r < gif) return FindNthMatchingFile(folder, name, "*.gif", r);
  r -= gif;
  if (r < bmp) return FindNthMatchingFile(folder, name, "*.bmp", r);
  return false;
}
