/*
 * Drives a Swarm from settings to moving butterflies and checks it at each stage: scanning a
 * temporary folder for species files, choosing and loading species, making the butterflies, and
 * letting them go one by one in Update. The fixture owns the GL scene, the folder, the settings
 * and one swarm; a test adds its species files first, adjusts the settings, and then calls Init,
 * because Init reads the folder. Error boxes are captured as text, so a failure is judged by its
 * message as well as by the return value. Random behaviour is tested both by its rate over many
 * frames and by replaying the generator draw for draw.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/random.h"
#include "module/frame.h"
#include "scene/live.h"
#include "scene/swarm.h"
#include "settings/settings.h"
#include "tests/scene/test_species.h"
#include "tests/support/message_capture.h"

namespace {

class SwarmTest : public ::testing::Test {
 protected:
  // Runs before each test body; when the GL scene failed, the assertion ends it and the body is
  // not run. The fixed seed makes the random tests repeat the same run. MaxBFly 10 and BFlySize 70
  // are what later tests count on: ten butterflies and a size factor of 0.7.
  void SetUp() override {
    ASSERT_TRUE(scene_.Ok());
    ClearCapturedMessages();
    RandomSeed(2024);
    settings_ = SettingsRecord{};
    settings_.MaxBFly = 10;
    settings_.BFlySize = 70;
    std::snprintf(settings_.BFlyPath, sizeof settings_.BFlyPath, "%s", folder_.Folder().c_str());
  }
  void AddSpecies(const std::string& name, const Bytes& bytes = SpeciesBytes(WingedModel())) {
    folder_.AddFile(name, std::string(bytes.begin(), bytes.end()));
  }
  // Builds the expected capture list, pairing each text with the title "Error!". Comparing whole
  // lists means that an extra, repeated or reordered message fails the test too.
  std::vector<CapturedMessage> Errors(std::initializer_list<const char*> texts) {
    std::vector<CapturedMessage> m;
    for (const char* t : texts) m.push_back({t, "Error!"});
    return m;
  }

  // Members are destroyed in reverse order, so the swarm goes first and the GL context last. Keep
  // scene_ above swarm_, or the swarm's species would be destroyed after the context they were
  // loaded in.
  GlScene scene_;
  TempFolder folder_;
  SettingsRecord settings_;
  Swarm swarm_;
};

TEST_F(SwarmTest, NewSwarmIsEmpty) {
  EXPECT_EQ(swarm_.ButterflyCount, 0);
  EXPECT_EQ(swarm_.SpeciesCount, 0);
  EXPECT_EQ(swarm_.SelectedIndex, 0);
  EXPECT_EQ(swarm_.MixMode, 0);
  EXPECT_EQ(swarm_.SizeFactor, 1.0f);
}

// The first pass has an empty folder, the second one with a broken data file and a file of another
// extension. Both use the same swarm, so the second pass also shows that Init can be called again
// after it failed.
TEST_F(SwarmTest, FolderWithoutValidDataReportsNoData) {
  for (bool withJunk : {false, true}) {
    SCOPED_TRACE(withJunk);
    ClearCapturedMessages();
    if (withJunk) {
      folder_.AddFile("broken.bfly", "not a data file at all, not even close to one......");
      folder_.AddFile("notes.txt", "x");
    }
    EXPECT_EQ(CountValidFiles(settings_.BFlyPath, "*.bfly"), 0);
    EXPECT_FALSE(swarm_.Init(SwarmOptionsFrom(settings_)));
    EXPECT_EQ(CapturedMessages(), Errors({"No BFly Data Found!"}));
    EXPECT_EQ(swarm_.ButterflyCount, 0);
    swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);  // harmless
  }
}

// The files are written b first and a second, yet a must come out in slot 0: the order is by name,
// not by creation. DataFolder is filled by hand because ScanCatalogue is called here without Init.
TEST_F(SwarmTest, CatalogueListsValidFilesWithTheirNames) {
  AddSpecies("b.bfly", SpeciesBytes(WingedModel(), 1, "Second Kind"));
  AddSpecies("a.bfly", SpeciesBytes(WingedModel(), 1, "First Kind"));
  folder_.AddFile("c.bfly", "broken");
  folder_.AddFile("d.txt", "x");
  EXPECT_EQ(CountValidFiles(settings_.BFlyPath, "*.bfly"), 2);
  std::snprintf(swarm_.DataFolder, sizeof swarm_.DataFolder, "%s", settings_.BFlyPath);
  ASSERT_TRUE(swarm_.ScanCatalogue());
  ASSERT_EQ(swarm_.SpeciesCount, 2);
  EXPECT_STREQ(swarm_.Slots[0].FileName, "a.bfly");
  EXPECT_STREQ(swarm_.Slots[0].DisplayName, "First Kind");
  EXPECT_STREQ(swarm_.Slots[1].FileName, "b.bfly");
  EXPECT_STREQ(swarm_.Slots[1].DisplayName, "Second Kind");
  EXPECT_FALSE(swarm_.Slots[0].Loaded);  // scanning loads nothing
  EXPECT_TRUE(CapturedMessages().empty());
}

// Names like data files that are not plain files are skipped like broken
// files; a FIFO that no one writes must not stop the scan.
TEST_F(SwarmTest, EntriesThatAreNotPlainFilesAreSkipped) {
  AddSpecies("m.bfly");
  AddSpecies("z.bfly");
  // The three odd entries are named a, b and c so that they would sort ahead of the real species;
  // if one were accepted, slot 0 would not hold m.bfly. Opening a FIFO for reading can block until
  // a writer appears, and the link to /dev/zero has no end to read to.
  ASSERT_EQ(mkfifo((folder_.Path() / "a.bfly").c_str(), 0600), 0);
  folder_.AddFolder("b.bfly");
  std::filesystem::create_symlink("/dev/zero", folder_.Path() / "c.bfly");
  // An unhandled SIGALRM ends the whole test process, so the alarm has to be cancelled as soon as
  // Init returns, or it would strike a later test.
  alarm(20);  // fails the run rather than hanging it
  settings_.MixBFly = 0;
  EXPECT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  alarm(0);
  ASSERT_EQ(swarm_.SpeciesCount, 2);
  EXPECT_STREQ(swarm_.Slots[0].FileName, "m.bfly");
  EXPECT_STREQ(swarm_.Slots[1].FileName, "z.bfly");
  EXPECT_EQ(swarm_.ButterflyCount, 10);
  for (int32_t i = 0; i < swarm_.ButterflyCount; ++i) EXPECT_TRUE(swarm_.Butterflies[i].Made);
  EXPECT_TRUE(CapturedMessages().empty());
}

TEST_F(SwarmTest, SelectionIsByExactFileName) {
  AddSpecies("A.bfly");
  AddSpecies("GOT-F.bfly");
  struct Row {
    const char* selected;
    int32_t index;
    const char* file;
  };
  // Only the first row matches a file. Wrong case, an empty name and a trailing space each fall
  // back to slot 0, and SelectedFile is rewritten to the name found there.
  for (const Row& r : {Row{"GOT-F.bfly", 1, "GOT-F.bfly"}, Row{"got-f.bfly", 0, "A.bfly"},
                       Row{"", 0, "A.bfly"}, Row{"GOT-F.bfly ", 0, "A.bfly"}}) {
    SCOPED_TRACE(r.selected);
    Swarm swarm;
    std::snprintf(swarm.DataFolder, sizeof swarm.DataFolder, "%s", settings_.BFlyPath);
    std::snprintf(swarm.SelectedFile, sizeof swarm.SelectedFile, "%s", r.selected);
    ASSERT_TRUE(swarm.ScanCatalogue());
    // Starts negative to show that SelectSpecies also corrects the caller's mix value: -3 comes
    // back as 0.
    int32_t mix = -3;
    swarm.SelectSpecies(mix);
    EXPECT_EQ(swarm.SelectedIndex, r.index);
    EXPECT_STREQ(swarm.SelectedFile, r.file);
    EXPECT_EQ(mix, 0);
  }
}

// Mixing is requested with 0, but with a single species in the folder the mode becomes 1. Size 70
// turns into the factor 0.7, which the swarm and the loaded species must both carry.
TEST_F(SwarmTest, OneSpeciesMakesEveryButterflyOfIt) {
  AddSpecies("only.bfly");
  settings_.MixBFly = 0;
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  EXPECT_EQ(swarm_.MixMode, 1);
  ASSERT_EQ(swarm_.ButterflyCount, 10);
  EXPECT_EQ(swarm_.SizeFactor, 0.7f);
  for (int32_t i = 0; i < swarm_.ButterflyCount; ++i) {
    const Butterfly& b = swarm_.Butterflies[i];
    EXPECT_TRUE(b.Made);
    EXPECT_EQ(b.Species, swarm_.Slots[0].Species.get());
    EXPECT_EQ(b.State, Inactive);
    EXPECT_EQ(b.Position.x, 0.0f);
  }
  EXPECT_EQ(swarm_.Slots[0].Species->SizeFactor, 0.7f);
}

TEST_F(SwarmTest, MixModeOneLoadsOnlyTheChosenSpecies) {
  AddSpecies("a.bfly");
  AddSpecies("b.bfly");
  AddSpecies("c.bfly");
  settings_.MixBFly = 1;
  std::snprintf(settings_.SelectedBFly, sizeof settings_.SelectedBFly, "b.bfly");
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  EXPECT_EQ(swarm_.SelectedIndex, 1);
  EXPECT_FALSE(swarm_.Slots[0].Loaded);
  EXPECT_TRUE(swarm_.Slots[1].Loaded);
  EXPECT_FALSE(swarm_.Slots[2].Loaded);
  for (int32_t i = 0; i < swarm_.ButterflyCount; ++i) {
    EXPECT_EQ(swarm_.Butterflies[i].Species, swarm_.Slots[1].Species.get());
  }
}

// The mode is the setting itself, except that a negative one becomes 0: -1 gives 0 while 7 stays
// 7. With 30 butterflies and even draws, the chance that one of three species is missing is about
// 3 × (2/3)^30, or 1 in 60,000.
TEST_F(SwarmTest, OtherMixModesMixAtRandom) {
  AddSpecies("a.bfly");
  AddSpecies("b.bfly");
  AddSpecies("c.bfly");
  struct Row {
    int32_t mix, mode;
  };
  for (const Row& r : {Row{0, 0}, Row{2, 2}, Row{-1, 0}, Row{7, 7}}) {
    SCOPED_TRACE(r.mix);
    settings_.MixBFly = r.mix;
    settings_.MaxBFly = 30;
    Swarm swarm;
    ASSERT_TRUE(swarm.Init(SwarmOptionsFrom(settings_)));
    EXPECT_EQ(swarm.MixMode, r.mode);
    std::set<const Species*> kinds;
    for (int32_t i = 0; i < swarm.ButterflyCount; ++i) kinds.insert(swarm.Butterflies[i].Species);
    EXPECT_EQ(kinds.size(), 3u);
  }
}

// Zero is a valid count: Init succeeds, and Update runs on an empty swarm without a message. A
// negative count makes Init fail with the memory message and leaves the count at 0.
TEST_F(SwarmTest, ButterflyCountEdges) {
  AddSpecies("a.bfly");
  settings_.MaxBFly = 0;
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  EXPECT_EQ(swarm_.ButterflyCount, 0);
  swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);
  EXPECT_TRUE(CapturedMessages().empty());
  settings_.MaxBFly = -1;
  Swarm negative;
  EXPECT_FALSE(negative.Init(SwarmOptionsFrom(settings_)));
  EXPECT_EQ(negative.ButterflyCount, 0);
  EXPECT_EQ(CapturedMessages(), Errors({"Unable to allocate memory!"}));
}

// A species whose model fails leaves its butterflies unmade: reported once,
// never released, moved or drawn.
TEST_F(SwarmTest, ButterfliesOfAFailedSpeciesStayOut) {
  TestModel bad = WingedModel();
  bad.Id = "MS3D999999";
  AddSpecies("bad.bfly", SpeciesBytes(bad));
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  EXPECT_EQ(CapturedMessages(), Errors({"Not a valid MS3D file!"}));
  // At a chance of one in twenty per frame, a made butterfly would still be waiting after 200
  // frames with probability 0.95^200, about 0.00004, so ten that never leave Inactive were really
  // held back.
  for (int frame = 0; frame < 200; ++frame) swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);
  for (int32_t i = 0; i < swarm_.ButterflyCount; ++i) {
    EXPECT_FALSE(swarm_.Butterflies[i].Made);
    EXPECT_EQ(swarm_.Butterflies[i].State, Inactive);
  }
}

TEST_F(SwarmTest, ReleasesAboutOneInTwentyFromOutsideTheView) {
  AddSpecies("a.bfly");
  settings_.MaxBFly = 100;
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  int waitingBefore = 100, released = 0, waitedFrames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // Adds up the waiting butterflies at the start of each frame, since each of them has one
    // chance of release in it. The sum is the divisor of the rate below.
    waitedFrames += waitingBefore;
    bool wasWaiting[100];
    for (int i = 0; i < 100; ++i) wasWaiting[i] = swarm_.Butterflies[i].State == Inactive;
    swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);
    waitingBefore = 0;
    for (int i = 0; i < 100; ++i) {
      const Butterfly& b = swarm_.Butterflies[i];
      if (b.State == Inactive) {
        ++waitingBefore;
        continue;
      }
      // Those already in flight have moved on from their start, so the range checks below hold
      // only for butterflies that were waiting before this Update.
      if (!wasWaiting[i]) continue;
      ++released;  // released this frame: where did it start?
      SCOPED_TRACE(i);
      EXPECT_EQ(b.State, Flying);
      EXPECT_EQ(b.Speed, 0.0f);
      EXPECT_FALSE(PointInFrustum(FrustumPlanes, b.Position.x, b.Position.y, b.Position.z));
      EXPECT_GE(b.Position.x, -60.0f);
      // Starts are drawn in tenths: the largest x is 1199 × 0.1 - 60 = 59.9, and for y and z 599 ×
      // 0.1 - 30 = 29.9. The small allowance covers float rounding.
      EXPECT_LE(b.Position.x, 59.9f + 1e-4f);
      for (float c : {b.Position.y, b.Position.z}) {
        EXPECT_GE(c, -30.0f);
        EXPECT_LE(c, 29.9f + 1e-4f);
      }
      for (float c : {b.Target.x, b.Target.y, b.Target.z}) {
        EXPECT_GE(c, -20.0f);
        EXPECT_LE(c, 19.9f + 1e-4f);
        EXPECT_NEAR(c * 10.0f, std::round(c * 10.0f), 1e-3f);  // steps of 0.1
      }
    }
  }
  const double rate = static_cast<double>(released) / waitedFrames;
  // Of the 32768 values from 0 to 32767, 1639 leave remainder 1 when divided by 20 (1, 21, up to
  // 32761). Some 1900 waiting frames give a standard deviation near 0.005, so the tolerance is
  // about three of them.
  EXPECT_NEAR(rate, 1639.0 / 32768.0, 0.015);
}

// A release takes its draws in this order: the one in twenty, the flight
// state's target pace, the target's z, y and x, then the start position's z,
// y and x, drawn again for as long as it lies in the view. The generator is
// replayed here in that order for seeds whose first start lies in the view.
TEST_F(SwarmTest, ReleaseDrawsStateTargetThenPositionUntilOutOfView) {
  AddSpecies("a.bfly");
  settings_.MaxBFly = 1;
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  // Computes in double and narrows to float once at the end, as the exact comparisons below need;
  // float arithmetic throughout could differ in the last bit.
  auto tenth = [](int r, double origin) { return static_cast<float>(r * 0.1 + origin); };
  int checked = 0;
  for (uint32_t seed = 1; checked < 3 && seed < 100000; ++seed) {
    RandomSeed(seed);
    if (RandomNext() % 20 != 1) continue;
    const float pace = static_cast<float>((RandomNext() % 200) * 0.01 + 0.5);
    Vec3 target;
    target.z = tenth(RandomNext() % 400, -20.0);
    target.y = tenth(RandomNext() % 400, -20.0);
    target.x = tenth(RandomNext() % 400, -20.0);
    Vec3 start;
    int starts = 0;
    do {
      start.z = tenth(RandomNext() % 600, -30.0);
      start.y = tenth(RandomNext() % 600, -30.0);
      start.x = tenth(RandomNext() % 1200, -60.0);
      ++starts;
    } while (PointInFrustum(FrustumPlanes, start.x, start.y, start.z));
    if (starts < 2) continue;  // only seeds that redraw
    // The draw that must follow a complete release. If Update took one draw more or fewer, the
    // generator would stand elsewhere and the last comparison would fail.
    const int next = RandomNext();
    SCOPED_TRACE(seed);
    ++checked;
    Butterfly& b = swarm_.Butterflies[0];
    // The previous seed left this butterfly flying, and only a waiting one is released. The seed
    // is set after the reset, so that Update begins at the seed's first draw.
    Reset(b);
    RandomSeed(seed);
    swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);
    ASSERT_EQ(b.State, Flying);
    EXPECT_EQ(b.TargetPace, pace);
    EXPECT_EQ(b.Target.z, target.z);
    EXPECT_EQ(b.Target.y, target.y);
    EXPECT_EQ(b.Target.x, target.x);
    EXPECT_EQ(b.Position.z, start.z);
    EXPECT_EQ(b.Position.y, start.y);
    EXPECT_EQ(b.Position.x, start.x);
    EXPECT_EQ(RandomNext(), next);  // and nothing more was drawn
  }
  // Without this the test could pass having compared nothing, if the search ran out of seeds.
  EXPECT_EQ(checked, 3);
}

// The catalogue is released while the butterflies still exist, the order in which their species go
// first. Repeating both releases, and updating afterwards, must work on null arrays and zero
// counts.
TEST_F(SwarmTest, ReleasesEmptyTheSwarmAndMayRepeat) {
  AddSpecies("a.bfly");
  ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings_)));
  swarm_.ReleaseCatalogue();
  swarm_.ReleaseButterflies();
  EXPECT_EQ(swarm_.ButterflyCount, 0);
  EXPECT_EQ(swarm_.SpeciesCount, 0);
  EXPECT_EQ(swarm_.Butterflies, nullptr);
  EXPECT_EQ(swarm_.Slots, nullptr);
  swarm_.ReleaseCatalogue();
  swarm_.ReleaseButterflies();
  swarm_.Update(FrustumPlanes, 0.75f, 1.0f / 60);
}

}  // namespace
