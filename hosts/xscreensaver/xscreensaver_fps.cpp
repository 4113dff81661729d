/*
 * Measures frame rate and CPU time per frame and draws both as two lines of text over the finished
 * picture. InitFpsOverlay turns an X font into display lists, DrawFpsOverlay counts each frame and
 * draws, and Refresh rewrites the text about once a second. A GL context must be current for all
 * of it, EndFpsOverlay included.
 */
#include "hosts/xscreensaver/xscreensaver_fps.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Glyphs = 128;

void Refresh(FpsOverlay* o, double now) {
  const double span = now - o->PeriodStart;
  // Text stays for at least a second to be readable; an empty first line lets the first call
  // through early. For example, 30 frames and 45 ms of CPU over 1.2 s give "FPS: 25.0" and "CPU:
  // 1.50 ms/frame".
  if (span < 1.0 && o->Text[0][0]) return;
  if (o->PeriodFrames > 0 && span > 0.0) {
    std::snprintf(o->Text[0], sizeof o->Text[0], "FPS: %.1f", o->PeriodFrames / span);
    std::snprintf(o->Text[1], sizeof o->Text[1], "CPU: %.2f ms/frame",
                  o->PeriodCpuMs / o->PeriodFrames);
  } else {
    std::snprintf(o->Text[0], sizeof o->Text[0], "FPS: ...");
  }
  o->PeriodStart = now;
  o->PeriodFrames = 0;
  o->PeriodCpuMs = 0.0;
}

}  // namespace

bool InitFpsOverlay(Display* display, FpsOverlay* o) {
  *o = FpsOverlay{};
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  if (!font) return false;
  o->ListBase = glGenLists(Glyphs);
  // Character c gets list ListBase + c, which the drawing relies on.
  if (o->ListBase) glXUseXFont(font->fid, 0, Glyphs, static_cast<int>(o->ListBase));
  o->LineHeight = font->ascent + font->descent;
  o->CharWidth = font->max_bounds.width;

  XFreeFont(display, font);
  return o->ListBase != 0;
}

void DrawFpsOverlay(FpsOverlay* o, int width, int height, double now, double cpuMs) {
  ++o->PeriodFrames;
  o->PeriodCpuMs += cpuMs;
  if (!o->ListBase) return;
  Refresh(o, now);
  // Saves the matrix mode and viewport too, but not the matrices, hence the separate pushes.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glViewport(0, 0, width, height);
  // White on a black box, legible over any backdrop.
  const size_t longest = std::max(std::strlen(o->Text[0]), std::strlen(o->Text[1]));
  glColor3f(0.0f, 0.0f, 0.0f);
  glRecti(4, 4, 16 + static_cast<int>(longest) * o->CharWidth, 14 + 2 * o->LineHeight);
  glColor3f(1.0f, 1.0f, 1.0f);
  // Glyph by glyph at fixed steps: the font is fixed-width, and Mesa's
  // blank glyph does not advance the raster position.
  for (int line = 0; line < 2; ++line) {
    const int y = 10 + (1 - line) * o->LineHeight;
    for (int i = 0; o->Text[line][i]; ++i) {
      const unsigned char c = static_cast<unsigned char>(o->Text[line][i]);
      if (c == ' ' || c >= Glyphs) continue;
      // The raster position takes on the current colour, so white must be set before this.
      glRasterPos2i(10 + i * o->CharWidth, y);
      glCallList(o->ListBase + c);
    }
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void EndFpsOverlay(FpsOverlay* o) {
  if (o->ListBase) glDeleteLists(o->ListBase, Glyphs);
  *o = FpsOverlay{};
}
