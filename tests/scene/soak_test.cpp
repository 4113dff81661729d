// A running swarm over a long stretch of simulated time: nothing becomes NaN
// or infinite, a butterfly that came into view stays in it, and no frame
// allocates memory. The binary counts every allocation (operator new and the
// C allocator alike) while a frame runs.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "base/random.h"
#include "module/frame.h"
#include "scene/swarm.h"
#include "settings/settings.h"
#include "tests/scene/test_species.h"
#include "tests/support/message_capture.h"

extern "C" {
// The C library's own entry points. The replacements below forward to them, since a call to malloc
// from inside malloc would never end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Both are constant-initialized, so they are valid even for allocations made before main.
std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};
inline void Count() {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
// Defined in the executable, these functions take the place of the library's, so calls from shared
// libraries are counted too.
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  Count();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

// Goes straight to __libc_malloc, so one new counts once and not again in malloc. Size 0 asks for
// one byte because new may not return null, and a failed allocation aborts instead of throwing.
void* operator new(size_t size) {
  Count();
  void* p = __libc_malloc(size ? size : 1);
  if (!p) std::abort();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// The memory came from __libc_malloc, so it goes back through __libc_free. Frees are not counted.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// Describes the first value of the butterfly that is not finite; empty when
// all are.
std::string BadValue(const Butterfly& b) {
  if (!Finite(b.Position)) return "Position";
  if (!Finite(b.Heading)) return "Heading";
  if (!Finite(b.Angles)) return "Angles";
  if (!Finite(b.TurnRate)) return "TurnRate";
  if (!Finite(b.Target)) return "Target";
  if (!Finite(b.WingAngles)) return "WingAngles";
  for (float v : {b.Speed, b.TargetSpeed, b.Pace, b.TargetPace, b.StateTimer, b.WingTimer,
                  b.Lift, b.LandingTimer, b.SettleBlend}) {
    if (!Finite(v)) return "a scalar";
  }
  for (double v : b.Orientation.m) {
    if (!std::isfinite(v)) return "Orientation";
  }
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    if (!Finite(b.Vertices[i].Position) || !Finite(b.Vertices[i].Normal)) return "a vertex";
  }
  // The bounds come after the finite checks because a NaN fails both comparisons and would pass
  // here. The limits themselves are allowed.
  if (b.Lift < -100.0f || b.Lift > 100.0f) return "Lift out of bounds";
  if (b.Angles.x < -90.0f || b.Angles.x > 90.0f) return "Pitch out of bounds";
  return "";
}

double SoakSeconds() {
  // These are simulated seconds. An unset, unreadable, zero or negative value gives 120, about
  // 7200 frames at 60 per second.
  const char* text = std::getenv("GOSSAMIRE_SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 120.0;
}

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene_.Ok());
    // The fixed seed makes the random sequence start at the same place in every run.
    RandomSeed(77);
    ClearCapturedMessages();
    SettingsRecord settings{};
    settings.MaxBFly = 100;
    settings.BFlySize = 70;
    settings.MixBFly = 0;
    std::string data = GOSSAMIRE_SHIPPED_DATA;
    if (CountValidFiles(data.c_str(), "*.bfly") <= 0) {  // the shipped species, or ours
      folder_.AddFile("a.bfly", Text(SpeciesBytes(WingedModel(2), 2, "A")));
      folder_.AddFile("b.bfly", Text(SpeciesBytes(WingedModel(1), 1, "B")));
      data = folder_.Folder();
    }
    std::snprintf(settings.BFlyPath, sizeof settings.BFlyPath, "%s", data.c_str());
    ASSERT_TRUE(swarm_.Init(SwarmOptionsFrom(settings)));
    ASSERT_TRUE(CapturedMessages().empty());
  }
  static std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

  // Runs frames of the given steps (cycled) for the simulated time and
  // checks every butterfly after every frame.
  void Soak(const std::vector<float>& steps, double seconds) {
    double elapsed = 0.0;
    long frames = 0;
    int entered = 0;
    Allocations = 0;
    // Ends only if some step is positive, as zero and negative steps add no time.
    for (size_t k = 0; elapsed < seconds; ++k, ++frames) {
      const float step = steps[k % steps.size()];
      // Steps of 5 or 3600 count as 0.2 here, while Update gets them unclamped. One round of the
      // 14 erratic steps adds up to about 0.89 seconds.
      elapsed += step > 0.0f ? std::min(step, 0.2f) : 0.0f;  // as far as a frame moves them
      // Only Update is counted; the strings and messages of the checks may allocate.
      Counting = true;
      swarm_.Update(FrustumPlanes, 0.75f, step);
      Counting = false;
      // Started again each frame, so the check after the loop sees the last frame alone.
      entered = 0;
      for (int32_t i = 0; i < swarm_.ButterflyCount; ++i) {
        const Butterfly& b = swarm_.Butterflies[i];
        const std::string bad = BadValue(b);
        ASSERT_EQ(bad, "") << "butterfly " << i << " frame " << frames;
        // One that has not come into view yet may be outside it, so only its values are checked.
        if (!b.EnteredView) continue;
        ++entered;
        const float e = b.Species->Extent;
        ASSERT_TRUE(SphereInFrustum(FrustumPlanes, b.Position.x, b.Position.y, b.Position.z, 2.0f * e))
            << "butterfly " << i << " left the view at frame " << frames << ": " << b.Position.x
            << ", " << b.Position.y << ", " << b.Position.z;
      }
    }
    EXPECT_EQ(Allocations.load(), 0) << "allocations in " << frames << " frames";
    EXPECT_GT(entered, 80);  // they did come in
  }

  // Members are destroyed in reverse order, so swarm_ goes before the folder and the scene it was
  // set up with.
  GlScene scene_;
  TempFolder folder_;
  Swarm swarm_;
};

TEST_F(SoakTest, SixtyFramesPerSecond) { Soak({1.0f / 60}, SoakSeconds()); }

TEST_F(SoakTest, ErraticTimeSteps) {
  const std::vector<float> steps = {1.0f / 60, 0.0f, 0.2f,  1.0f / 30, 5.0f,    1.0f / 60,
                                    0.001f,    0.0f, 3600.0f, 1.0f / 144, 0.07f, 1.0f / 60,
                                    -0.5f,     0.13f};
  Soak(steps, SoakSeconds());
}

}  // namespace
