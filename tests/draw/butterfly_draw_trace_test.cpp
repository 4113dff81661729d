// The GL calls of one butterfly draw, of the shadow pass and of the swarm's
// passes over a view, recorded through a real headless context, and the
// state the shadow pass leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/butterfly_draw.h"
#include "draw/shadow.h"
#include "draw/swarm_draw.h"
#include "platform/gl.h"
#include "scene/bounds.h"
#include "scene/butterfly.h"
#include "scene/swarm.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/support/gl_trace.h"

namespace {

using Calls = std::vector<std::string>;

std::string Ptr(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

struct GroupSpec {
  int8_t material;
  uint16_t triangles;
};

// A butterfly of four vertices at (1, 2, 3), turned a quarter about z, whose
// groups and materials are given; each group's indices follow the previous.
void MakeButterfly(Butterfly& b, const std::vector<GroupSpec>& groups,
                   const std::vector<MeshMaterial>& materials) {
  b.VertexCount = 4;
  b.Vertices.reset(new MeshVertex[4]);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    b.Vertices[i].Position = Vec3{corners[i][0], corners[i][1], 0};
    b.Vertices[i].Normal = Vec3{0, 0, 1};
    b.Vertices[i].U = corners[i][0];
    b.Vertices[i].V = corners[i][1];
  }
  b.MaterialCount = static_cast<uint16_t>(materials.size());
  b.Materials.reset(new MeshMaterial[materials.size() + 1]);
  for (size_t i = 0; i < materials.size(); ++i) b.Materials[i] = materials[i];
  b.GroupCount = static_cast<uint16_t>(groups.size());
  b.Groups.reset(new MeshGroup[groups.size() + 1]);
  int32_t first = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    b.Groups[g].Material = groups[g].material;
    b.Groups[g].TriangleCount = groups[g].triangles;
    b.Groups[g].FirstIndex = first;
    first += 3 * groups[g].triangles;
  }
  b.TriangleCount = static_cast<uint16_t>(first / 3);
  b.Indices.reset(new uint16_t[first + 1]);
  for (int32_t i = 0; i < first; ++i) b.Indices[i] = static_cast<uint16_t>(i % 4);
  b.Position = Vec3{1, 2, 3};
  b.Orientation.m[0] = 0;
  b.Orientation.m[1] = 1;
  b.Orientation.m[4] = -1;
  b.Orientation.m[5] = 0;
}

class DrawTraceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(64, 64, &gl_, error, sizeof error)) << error;
  }
  static void TearDownTestSuite() { HeadlessGlDestroy(&gl_); }
  void SetUp() override { GlTraceClear(); }

  // The calls that open and close a butterfly drawn on its own, around its
  // groups: the shadow pass fetches positions only, and sets its colour once
  // the arrays are on.
  static Calls Opening(const Butterfly& b, const char* shadowColour = nullptr) {
    const char* base = reinterpret_cast<const char*>(b.Vertices.get());
    const std::string vertices = "glVertexPointer(3, GL_FLOAT, 36, " + Ptr(base) + ")";
    char translate[64];
    snprintf(translate, sizeof translate, "glTranslatef(%g, %g, %g)", b.Position.x, b.Position.y,
             b.Position.z);
    const std::string turn = "glMultMatrixd(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)";
    if (shadowColour) {
      return {"glEnableClientState(GL_VERTEX_ARRAY)", shadowColour, "glPushMatrix()", translate,
              turn, vertices};
    }
    return {"glEnableClientState(GL_VERTEX_ARRAY)",
            "glEnableClientState(GL_NORMAL_ARRAY)",
            "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
            "glPushMatrix()",
            translate,
            turn,
            vertices,
            "glNormalPointer(GL_FLOAT, 36, " + Ptr(base + 12) + ")",
            "glTexCoordPointer(2, GL_FLOAT, 36, " + Ptr(base + 24) + ")"};
  }
  static Calls Closing(bool shadowPass = false) {
    if (shadowPass) return {"glPopMatrix()", "glDisableClientState(GL_VERTEX_ARRAY)"};
    return {"glPopMatrix()", "glDisableClientState(GL_VERTEX_ARRAY)",
            "glDisableClientState(GL_NORMAL_ARRAY)", "glDisableClientState(GL_TEXTURE_COORD_ARRAY)"};
  }
  static std::string Draw(const Butterfly& b, int32_t first, int count) {
    return "glDrawElements(GL_TRIANGLES, " + std::to_string(count) + ", GL_UNSIGNED_SHORT, " +
           Ptr(b.Indices.get() + first) + ")";
  }
  static Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  static HeadlessGl gl_;
};
HeadlessGl DrawTraceTest::gl_;

TEST_F(DrawTraceTest, NormalPassBindsEachMaterialAndGeneratesCoordinatesOnlyForItsGroup) {
  Butterfly b;
  // Group 0 asks for generated coordinates; group 1 has no material and keeps
  // the texture bound before it; group 2 binds its own; group 3 names a
  // material that does not exist and is drawn like group 1.
  MakeButterfly(b, {{0, 1}, {-1, 2}, {1, 1}, {5, 1}},
                {MeshMaterial{5, MeshModeGenerateTexCoords}, MeshMaterial{7, 0x01}});
  DrawButterfly(b, false);
  EXPECT_EQ(GlTraceCalls(),
            Join({Opening(b),
                  {"glEnable(GL_TEXTURE_GEN_S)", "glEnable(GL_TEXTURE_GEN_T)",
                   "glBindTexture(GL_TEXTURE_2D, 5)", Draw(b, 0, 3),
                   "glDisable(GL_TEXTURE_GEN_S)", "glDisable(GL_TEXTURE_GEN_T)", Draw(b, 3, 6),
                   "glBindTexture(GL_TEXTURE_2D, 7)", Draw(b, 9, 3), Draw(b, 12, 3)},
                  Closing()}));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawTraceTest, ShadowPassDrawsInBlackWithTheAlphaOfItsHeight) {
  struct Row {
    float z;
    const char* colour;  // null: nothing at all is drawn
  };
  const Row rows[] = {
      {-19.0f, nullptr},
      {-20.0f, nullptr},
      {-21.0f, "glColor4f(0, 0, 0, 0.025)"},
      {-40.0f, "glColor4f(0, 0, 0, 0.5)"},
      {-60.0f, "glColor4f(0, 0, 0, 1)"},
  };
  Butterfly b;
  MakeButterfly(b, {{0, 1}, {1, 1}}, {MeshMaterial{5, MeshModeGenerateTexCoords}, MeshMaterial{7, 0}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.z);
    b.Position.z = row.z;
    GlTraceClear();
    DrawButterfly(b, true);
    if (!row.colour) {
      EXPECT_TRUE(GlTraceCalls().empty());
      continue;
    }
    // No texture is bound and no generation switched on in the shadow pass,
    // so groups that follow on from each other are drawn in one call.
    EXPECT_EQ(GlTraceCalls(), Join({Opening(b, row.colour), {Draw(b, 0, 6)}, Closing(true)}));
  }
}

// Groups whose indices follow on and that draw in the same state share one
// call; a gap in the indices, or another material, starts a new call.
TEST_F(DrawTraceTest, GroupsThatFollowOnInTheSameStateShareOneDraw) {
  Butterfly b;
  MakeButterfly(b, {{0, 1}, {0, 2}, {1, 1}, {1, 1}}, {MeshMaterial{5, 0}, MeshMaterial{7, 0}});
  b.Groups[3].FirstIndex = 0;  // the last group does not follow on
  b.Position.z = -40.0f;
  struct Row {
    bool shadowPass;
    Calls groups;
  };
  const Row rows[] = {
      {false,
       {"glBindTexture(GL_TEXTURE_2D, 5)", Draw(b, 0, 9), "glBindTexture(GL_TEXTURE_2D, 7)",
        Draw(b, 9, 3), "glBindTexture(GL_TEXTURE_2D, 7)", Draw(b, 0, 3)}},
      {true, {Draw(b, 0, 12), Draw(b, 0, 3)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shadowPass);
    GlTraceClear();
    DrawButterfly(b, row.shadowPass);
    EXPECT_EQ(GlTraceCalls(), Join({Opening(b, row.shadowPass ? "glColor4f(0, 0, 0, 0.5)" : nullptr),
                                    row.groups, Closing(row.shadowPass)}));
  }
}

TEST_F(DrawTraceTest, NoGroupsPushesAndPopsAndDrawsNothing) {
  Butterfly b;
  MakeButterfly(b, {}, {});
  DrawButterfly(b, false);
  EXPECT_EQ(GlTraceCalls(), Join({Opening(b), Closing()}));
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

TEST_F(DrawTraceTest, GroupOutsideTheArraysDrawsNothing) {
  Butterfly b;
  MakeButterfly(b, {{0, 1}, {0, 1}}, {MeshMaterial{5, 0}});
  // An index outside the groups, and a group whose counts run past Indices.
  DrawMeshGroup(b, -1, false);
  DrawMeshGroup(b, 2, false);
  EXPECT_TRUE(GlTraceCalls().empty());
  b.Groups[1].TriangleCount = 2;
  DrawMeshGroup(b, 1, false);
  EXPECT_EQ(GlTraceCalls(), (Calls{"glBindTexture(GL_TEXTURE_2D, 5)"}));
  GlTraceClear();
  b.Groups[1].TriangleCount = 1;
  b.Groups[1].FirstIndex = -3;
  DrawMeshGroup(b, 1, true);
  EXPECT_TRUE(GlTraceCalls().empty());
}

// The normal pass sets its own alpha test only where the host has none on.
TEST_F(DrawTraceTest, NormalPassLeavesTheHostsOwnAlphaTestAlone) {
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_ALPHA_TEST);
  GlTraceClear();
  EndButterflyPass(BeginButterflyPass());
  EXPECT_EQ(GlTraceFiltered({"glAlphaFunc", "glEnable", "glDisable"}), Calls{});

  glDisable(GL_ALPHA_TEST);
  GlTraceClear();
  EndButterflyPass(BeginButterflyPass());
  EXPECT_EQ(GlTraceFiltered({"glAlphaFunc", "glEnable", "glDisable"}),
            (Calls{"glAlphaFunc(GL_GREATER, 0)", "glEnable(GL_ALPHA_TEST)",
                   "glAlphaFunc(GL_GREATER, 0.5)", "glDisable(GL_ALPHA_TEST)"}));
  glAlphaFunc(GL_ALWAYS, 0.0f);
}

TEST_F(DrawTraceTest, ShadowPassSetsAndRestoresStateInOrder) {
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GlTraceClear();

  BeginShadowPass(0.0f, 0.0f, 100.0f, 1.0f);
  EXPECT_EQ(GlTraceCalls(),
            (Calls{"glPushMatrix()", "glShadeModel(GL_FLAT)", "glDisable(GL_LIGHTING)",
                   "glDepthMask(GL_FALSE)", "glDisable(GL_TEXTURE_2D)", "glColor4f(0, 0, 0, 1)",
                   "glMultMatrixd(100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, -4050, 100)"}));
  GLint shade = 0;
  GLboolean depthWrite = GL_TRUE;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  EXPECT_EQ(shade, GL_FLAT);
  EXPECT_FALSE(depthWrite);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  GlTraceClear();
  EndShadowPass();
  EXPECT_EQ(GlTraceCalls(),
            (Calls{"glEnable(GL_TEXTURE_2D)", "glColor4f(1, 1, 1, 1)", "glDepthMask(GL_TRUE)",
                   "glEnable(GL_LIGHTING)", "glShadeModel(GL_SMOOTH)", "glPopMatrix()"}));
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  GLfloat modelview[16] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_TRUE(depthWrite);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  for (float c : colour) EXPECT_EQ(c, 1.0f);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Given a view, the swarm's passes make no call for a butterfly wholly
// outside it; one that straddles a plane is drawn as before.
TEST_F(DrawTraceTest, SwarmPassesLeaveOutButterfliesWhollyOutsideTheView) {
  FrustumPlanesRecord view;  // |x| and |y| below 10, |z| below 100
  const float planes[6][4] = {{-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10},
                              {0, -1, 0, 10}, {0, 0, 1, 100}, {0, 0, -1, 100}};
  for (int p = 0; p < 6; ++p) {
    for (int c = 0; c < 4; ++c) view.Plane[p][c] = planes[p][c];
  }
  Swarm swarm;
  swarm.Butterflies.reset(new Butterfly[2]);
  swarm.ButterflyCount = 2;
  for (int i = 0; i < 2; ++i) {
    Butterfly& b = swarm.Butterflies[i];
    MakeButterfly(b, {{0, 2}}, {MeshMaterial{5, 0}});
    MeasureReach(b);
    b.Made = true;
    b.State = Flying;
    b.Position.z = -30.0f;  // low enough to cast a shadow
  }
  struct Row {
    const char* name;
    bool shadowPass;
    bool withView;
    Vec3 second;  // where the second butterfly is; the first is at (1, 2, -30)
    int draws;
  };
  // Turned a quarter about z, the unit square spans x from -1 to 0 and y
  // from 0 to 1 about its position; its sphere reaches sqrt(2) from it.
  const Row rows[] = {
      {"inside", false, true, {-5, -5, -30}, 2},
      {"past the right plane", false, true, {12, 0, -30}, 1},
      {"straddling the right plane", false, true, {10.5f, 0, -30}, 2},
      {"past the top plane", false, true, {0, 12, -30}, 1},
      {"past the near plane", false, true, {0, 0, 103}, 1},
      {"no view", false, false, {50, 50, -30}, 2},
      {"shadow, past the left plane", true, true, {-12, 0, -30}, 1},
      {"shadow, straddling the bottom plane", true, true, {0, -10.5f, -30}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    swarm.Butterflies[1].Position = row.second;
    GlTraceClear();
    DrawSwarm(swarm, row.shadowPass, row.withView ? &view : nullptr);
    EXPECT_EQ(GlTraceFiltered({"glDrawElements"}).size(), static_cast<size_t>(row.draws));
    EXPECT_EQ(GlTraceFiltered({"glTranslatef"}).size(), static_cast<size_t>(row.draws));
  }
  swarm.Butterflies[1].Position = Vec3{60, 0, -30};
  GlTraceClear();
  DrawSwarm(swarm, false, &view);
  // The pass's arrays around the one butterfly in view, as if drawn alone.
  const Butterfly& shown = swarm.Butterflies[0];
  EXPECT_EQ(GlTraceCalls(),
            Join({Opening(shown), {"glBindTexture(GL_TEXTURE_2D, 5)", Draw(shown, 0, 6)},
                  Closing()}));
}

}  // namespace
