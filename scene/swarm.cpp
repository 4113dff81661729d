/*
 * Finds the valid data files of a folder, gives each a slot, and makes and moves the butterflies
 * that use them. Init runs the whole chain: it copies the options, scans, selects, then makes the
 * butterflies, loading a species when the first butterfly draws it. Butterflies borrow from the
 * species in the slots, so they are released before the catalogue wherever both go. Update then
 * runs once a frame and either flies a butterfly or lets it wait for its entry.
 */
#include "scene/swarm.h"

#include <cstring>

#include "base/fatal.h"
#include "base/random.h"
#include "formats/bfly_file.h"
#include "formats/owned_array.h"
#include "platform/platform.h"
#include "scene/flight.h"
#include "scene/live.h"

namespace {

constexpr char DataPattern[] = "*.bfly";
// A start position is redrawn while it lies in the view; there are always
// points outside it, so this bound is only a guard against a broken frustum.
constexpr int MaxStartDraws = 10000;

// Copies text into a buffer of size bytes, cut short if need be, always
// zero-terminated.
void CopyText(char* to, std::size_t size, const char* from) {
  // One byte is kept for the terminator: a size of 4 turns "wings" into "win". The size must be at
  // least 1, as the zero is written even when nothing is copied.
  std::size_t n = 0;
  for (; n + 1 < size && from[n] != '\0'; ++n) to[n] = from[n];
  to[n] = '\0';
}

// Opens folder + name as a data file; a path too long for the buffer does not
// open.
bool OpenDataFile(BflyFile& file, const char* folder, const char* name) {
  char path[SwarmPathSize];
  const std::size_t folderLength = std::strlen(folder);
  const std::size_t nameLength = std::strlen(name);
  // Folder and name may take 259 characters together; the last byte is for the terminator, which
  // the second copy brings along.
  if (folderLength + nameLength >= sizeof path) return false;
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  return file.Open(path);
}

bool IsValidDataFile(const char* folder, const char* name) {
  BflyFile file;
  const bool valid = OpenDataFile(file, folder, name);
  file.Close();
  return valid;
}

// With r from 0 to 399 and an origin of -20, the result runs from -20.0 to 19.9 in steps of 0.1.
float Tenth(int32_t r, double origin) { return static_cast<float>(r * 0.1 + origin); }

}  // namespace

int32_t CountValidFiles(const char* folder, const char* pattern) {
  char name[SwarmPathSize];
  PlatformFileSearch* search = PlatformFindFirstFile(folder, pattern, name);
  if (!search) return 0;
  int32_t count = 0;
  do {
    if (IsValidDataFile(folder, name)) ++count;
  } while (PlatformFindNextFile(search, name));
  PlatformFindClose(search);
  return count;
}

// The order matters: the butterflies borrow the species that ReleaseCatalogue frees.
Swarm::~Swarm() {
  ReleaseButterflies();
  ReleaseCatalogue();
}

bool Swarm::ScanCatalogue() {
  switch (ScanFolder()) {
    case ScanResult::Ok: return true;
    case ScanResult::NoData: ShowFatalError("No BFly Data Found!"); break;
    case ScanResult::NoMemory: ShowFatalError("Error Allocating Memory!"); break;
    case ScanResult::FileLost: ShowFatalError("Error Loading BFly!"); break;
  }
  return false;
}

Swarm::ScanResult Swarm::ScanFolder() {
  ReleaseButterflies();  // they borrow the species of the slots replaced here
  ReleaseCatalogue();
  // The count sizes the array and a second search fills it, so the folder may change in between;
  // the steps below allow for more files as well as fewer.
  const int32_t n = CountValidFiles(DataFolder, DataPattern);
  if (n <= 0) return ScanResult::NoData;
  Slots = NewArray<SpeciesSlot>(n);
  if (!Slots) return ScanResult::NoMemory;
  SpeciesCount = n;
  int32_t filled = 0;
  char name[SwarmPathSize];
  PlatformFileSearch* search = PlatformFindFirstFile(DataFolder, DataPattern, name);
  // The bound on filled keeps files added since the count from being written past the array.
  for (bool more = search != nullptr; more && filled < SpeciesCount;
       more = PlatformFindNextFile(search, name)) {
    if (IsValidDataFile(DataFolder, name)) {
      CopyText(Slots[filled].FileName, sizeof Slots[filled].FileName, name);
      ++filled;
    }
  }
  PlatformFindClose(search);
  if (filled < SpeciesCount) SpeciesCount = filled;
  // A file that changed or vanished since it was listed leaves the list.
  int32_t kept = 0;
  // Closes the gaps in place. kept never passes i, so no name is overwritten before it is read: if
  // the second of three files is lost, the third moves from slot 2 to slot 1, SpeciesCount becomes
  // 2 and the result is FileLost.
  for (int32_t i = 0; i < SpeciesCount; ++i) {
    BflyFile file;
    if (!OpenDataFile(file, DataFolder, Slots[i].FileName)) continue;
    if (kept != i) CopyText(Slots[kept].FileName, sizeof Slots[kept].FileName, Slots[i].FileName);
    CopyText(Slots[kept].DisplayName, sizeof Slots[kept].DisplayName, file.Header.Name);
    file.Close();
    ++kept;
  }
  const bool lost = kept < SpeciesCount;
  SpeciesCount = kept;
  return lost ? ScanResult::FileLost : ScanResult::Ok;
}

void Swarm::SelectSpecies(int32_t& mixMode) {
  SelectedIndex = 0;
  bool matched = false;
  for (int32_t i = 0; i < SpeciesCount && !matched; ++i) {
    if (std::strcmp(SelectedFile, Slots[i].FileName) == 0) {
      SelectedIndex = i;
      matched = true;
    }
  }
  // The fallback also replaces the stored name, so that SelectedFile and SelectedIndex name the
  // same slot.
  if (!matched && SpeciesCount > 0) {
    CopyText(SelectedFile, sizeof SelectedFile, Slots[0].FileName);
  }
  if (mixMode < 0) mixMode = 0;
}

bool Swarm::Init(const SwarmOptions& options) {
  ReleaseButterflies();
  MixMode = options.MixBFly;
  SizeFactor = static_cast<float>(options.BFlySize * 0.01);
  Textures = options.Textures;
  CopyText(DataFolder, sizeof DataFolder, options.BFlyPath);
  CopyText(SelectedFile, sizeof SelectedFile, options.SelectedBFly);
  if (!ScanCatalogue()) return false;
  SelectSpecies(MixMode);
  // With a single species there is nothing to mix, and mode 1 takes SelectedIndex without drawing
  // a random number.
  if (SpeciesCount < 2) MixMode = 1;
  // Files that vanished between the counting and the listing leave nothing to
  // make butterflies from.
  if (SpeciesCount <= 0) {
    ShowFatalError("No BFly Data Found!");
    return false;
  }
  if (options.MaxBFly < 0) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  auto butterflies = NewArray<Butterfly>(options.MaxBFly);
  auto tried = NewArray<bool>(SpeciesCount);  // each failing species is reported once
  if (!butterflies || !tried) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  // Taken over once both allocations have succeeded, so ButterflyCount never counts butterflies
  // that are not there.
  Butterflies = std::move(butterflies);
  ButterflyCount = options.MaxBFly;
  for (int32_t i = 0; i < ButterflyCount; ++i) {
    const int32_t s = MixMode == 1 ? SelectedIndex : RandomNext() % SpeciesCount;
    SpeciesSlot& slot = Slots[s];
    if (!slot.Loaded && !tried[s]) {
      tried[s] = true;
      LoadSpecies(slot, DataFolder, SizeFactor, Textures);
    }
    // A butterfly of a species that failed stays unmade: never updated or drawn.
    if (slot.Loaded) InitFromSpecies(Butterflies[i], *slot.Species);
    Reset(Butterflies[i]);
  }
  return true;
}

void Swarm::Update(const FrustumPlanesRecord& view, float speedFactor, float timeStep) {
  for (int32_t i = 0; i < ButterflyCount; ++i) {
    Butterfly& b = Butterflies[i];
    if (!b.Made) continue;
    if (b.State >= Flying) {
      UpdateFlight(b, view, speedFactor, timeStep);
      continue;
    }
    // Drawn anew each frame, so a butterfly waits 20 frames on average and the time this takes
    // depends on the frame rate.
    if (RandomNext() % 20 != 1) continue;
    SetState(b, Flying);
    b.Target.z = Tenth(RandomNext() % 400, -20.0);
    b.Target.y = Tenth(RandomNext() % 400, -20.0);
    b.Target.x = Tenth(RandomNext() % 400, -20.0);
    // Positions span -60.0 to 59.9 in x and -30.0 to 29.9 in y and z, wider than the targets,
    // which span -20.0 to 19.9. If the 10000th draw still lies in the view, it is kept.
    int draws = 0;
    do {
      b.Position.z = Tenth(RandomNext() % 600, -30.0);
      b.Position.y = Tenth(RandomNext() % 600, -30.0);
      b.Position.x = Tenth(RandomNext() % 1200, -60.0);
    } while (PointInFrustum(view, b.Position.x, b.Position.y, b.Position.z) &&
             ++draws < MaxStartDraws);
  }
}

void Swarm::ReleaseButterflies() {
  for (int32_t i = 0; i < ButterflyCount; ++i) ReleaseArrays(Butterflies[i]);
  Butterflies.reset();
  // The zero count makes a second release, such as the destructor's after an explicit one, pass
  // over the loop.
  ButterflyCount = 0;
}

void Swarm::ReleaseCatalogue() {
  for (int32_t i = 0; i < SpeciesCount; ++i) ReleaseSpecies(Slots[i]);
  Slots.reset();
  SpeciesCount = 0;
}
