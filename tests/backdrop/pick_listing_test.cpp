// A pick reads its folder once, however many kinds of picture it counts: a
// folder of many thousands of files is listed (and sorted) once, not once a
// kind and again to find the pick. The folder's opens are counted with
// inotify, which queues them as they happen.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "backdrop/backdrop.h"
#include "base/random.h"
#include "tests/support/temp_folder.h"

namespace {

// Opens of the watched folder itself (not of entries in it) queued so far.
int FolderOpens(int watch) {
  alignas(inotify_event) char buffer[4096];
  int opens = 0;
  ssize_t got = 0;
  while ((got = read(watch, buffer, sizeof buffer)) > 0) {
    for (char* p = buffer; p < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if ((event->mask & IN_OPEN) && (event->mask & IN_ISDIR) && event->len == 0) ++opens;
      p += sizeof(inotify_event) + event->len;
    }
  }
  return opens;
}

TEST(PickRandomPicture, ListsTheFolderOnce) {
  const struct {
    const char* Name;
    std::vector<std::string> Files;
    bool Picks;
  } rows[] = {
      {"every kind", {"a.jpg", "b.GIF", "c.bmp", "d.png", "e.jpg"}, true},
      {"bitmaps only", {"x.bmp", "y.bmp"}, true},
      {"no picture", {"a.png", "notes.txt"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder folder;
    for (const std::string& file : row.Files) folder.AddFile(file);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: inotify merges an event into the same one
    // queued just before it, so opens alone would count as one.
    ASSERT_GE(inotify_add_watch(watch, folder.Path().c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    RandomSeed(3);
    char name[260] = "";
    EXPECT_EQ(PickRandomPicture(folder.Folder().c_str(), name), row.Picks);
    EXPECT_EQ(FolderOpens(watch), 1);
    close(watch);
  }
}

}  // namespace
