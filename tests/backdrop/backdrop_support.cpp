/*
 * Makes known pictures and puts them where backdrop code can meet them: in files of five formats,
 * or on the root window of a private X server. The same four-colour pattern serves both, so a
 * flipped, mirrored or channel-swapped result shows at the corners. The X helpers open the display
 * that DISPLAY names, so a PrivateXServer has to be running before they are used. Reading a
 * texture back needs a current GL context with the texture bound; Near and Describe then check and
 * print single pixels.
 */
#include "tests/backdrop/backdrop_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/gl.h"

std::vector<uint8_t> QuadrantPicture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Halves round down, so an odd size gives the extra column or row to the right or bottom:
      // width 5 has columns 0 to 1 left and 2 to 4 right.
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      const Rgb c = bottom ? (right ? White : Blue) : (right ? Green : Red);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = 255;
    }
  }
  return rgba;
}

std::vector<uint8_t> SolidPicture(int width, int height, Rgb colour) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = colour.R;
    rgba[i + 1] = colour.G;
    rgba[i + 2] = colour.B;
    rgba[i + 3] = 255;
  }
  return rgba;
}

const char* FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::Png: return "png";
    case FileFormat::Bmp: return "bmp";
    case FileFormat::Jpeg: return "jpg";
    case FileFormat::Gif: return "gif";
    case FileFormat::Webp: return "webp";
  }
  return "?";
}

namespace {

// A GIF of at most 256 colours, its LZW data written as 9-bit literal codes
// with a clear code often enough that the code width never grows.
bool WriteGif(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const uint32_t c = rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
    // A colour's index is its place in order of first appearance; alpha is ignored.
    size_t k = 0;
    while (k < palette.size() && palette[k] != c) ++k;
    if (k == palette.size()) {
      // A 257th colour would not fit a one-byte index, so the picture is refused before any file
      // is made.
      if (palette.size() == 256) return false;
      palette.push_back(c);
    }
    indices.push_back(static_cast<uint8_t>(k));
  }
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](int v) {
    out.push_back(static_cast<uint8_t>(v & 255));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  out.push_back(0xF7);  // global colour table of 256 entries
  out.push_back(0);
  out.push_back(0);
  // The header promises 256 entries, so unused ones are filled with black.
  for (int k = 0; k < 256; ++k) {
    const uint32_t c = k < static_cast<int>(palette.size()) ? palette[k] : 0;
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
  }
  out.push_back(',');
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out.push_back(0);
  // With 8 here, codes start 9 bits wide, 256 is the clear code and 257 the end code.
  out.push_back(8);  // minimum code size
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  // Packs codes low bits first. Codes 256 and 5: the first gives byte 0x00 and leaves a 1 bit; 5
  // shifted by one joins it as 0x0B, the next byte, with two zero bits left over.
  auto code = [&](uint32_t c) {
    bits |= c << count;
    count += 9;
    while (count >= 8) {
      data.push_back(static_cast<uint8_t>(bits & 255));
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    // A decoder adds a table entry for each code after the first since a clear. 250 literals add
    // 249 entries, 258 to 506, short of the 512 codes that 9 bits can hold, so the width stays at
    // 9.
    if (i % 250 == 0) code(256);
    code(indices[i]);
  }
  code(257);
  // The last bits go out in a byte padded with zeros.
  if (count > 0) data.push_back(static_cast<uint8_t>(bits & 255));
  // GIF data comes in blocks of at most 255 bytes, each after its length: 600 bytes make blocks of
  // 255, 255 and 90. The zero length after the loop ends them.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + i, data.begin() + i + n);
  }
  out.push_back(0);
  out.push_back(';');
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool WriteWebp(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  uint8_t* encoded = nullptr;
  // Lossless, so that opaque colours come back exactly; the buffer belongs to the WebP library and
  // goes back through WebPFree.
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
  if (size == 0) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(encoded), static_cast<std::streamsize>(size));
  WebPFree(encoded);
  return static_cast<bool>(file);
}

}  // namespace

bool WritePicture(const std::string& path, FileFormat format, const std::vector<uint8_t>& rgba,
                  int width, int height) {
  switch (format) {
    case FileFormat::Png:
      return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
    case FileFormat::Bmp:
      return stbi_write_bmp(path.c_str(), width, height, 4, rgba.data()) != 0;
    case FileFormat::Jpeg:
      // JPEG is lossy even at quality 95, so comparisons with the source need a tolerance.
      return stbi_write_jpg(path.c_str(), width, height, 4, rgba.data(), 95) != 0;
    case FileFormat::Gif:
      return WriteGif(path, rgba, width, height);
    case FileFormat::Webp:
      return WriteWebp(path, rgba, width, height);
  }
  return false;
}

PrivateXServer::PrivateXServer(int width, int height, int depth) {
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  server_ = std::make_unique<Xvfb>(screen.c_str());
  // Set only when the server came up; from here XOpenDisplay(nullptr) in this process reaches it.
  if (Running()) setenv("DISPLAY", Display().c_str(), 1);
}

// This runs before server_ is destroyed, so DISPLAY stops naming the server before it goes. An
// earlier value of DISPLAY is not restored.
PrivateXServer::~PrivateXServer() { unsetenv("DISPLAY"); }

bool PaintRootQuadrants() {
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height),
                                      static_cast<unsigned>(DefaultDepth(display, screen)));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  const Colormap colormap = DefaultColormap(display, screen);
  const struct {
    Rgb colour;
    int x, y;
  } quadrants[] = {{Red, 0, 0}, {Green, width / 2, 0}, {Blue, 0, height / 2},
                   {White, width / 2, height / 2}};
  for (const auto& q : quadrants) {
    XColor colour;
    // X channels are 16 bits wide; 257 maps 255 to exactly 65535.
    colour.red = static_cast<unsigned short>(q.colour.R * 257);
    colour.green = static_cast<unsigned short>(q.colour.G * 257);
    colour.blue = static_cast<unsigned short>(q.colour.B * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    // Fills in the pixel value for the screen's own visual, so the same colours work at depth 16
    // and 24.
    XAllocColor(display, colormap, &colour);
    XSetForeground(display, gc, colour.pixel);
    // Sizes round up so that odd screens are covered to the edge. At width 5 the left rectangles
    // take columns 0 to 2, and the right ones, drawn later in the same row, take column 2 back,
    // which gives the same borders as QuadrantPicture.
    XFillRectangle(display, pixmap, gc, q.x, q.y, static_cast<unsigned>(width - width / 2),
                   static_cast<unsigned>(height - height / 2));
  }
  XSetWindowBackgroundPixmap(display, root, pixmap);
  // Setting a background repaints nothing by itself; the clear makes it show. The server keeps
  // what the background needs, so the pixmap can be freed afterwards.
  XClearWindow(display, root);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

std::vector<uint8_t> ReadBoundTexture(int* width, int* height) {
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
  std::vector<uint8_t> rgba(static_cast<size_t>(*width) * *height * 4);
  // This setting stays in the GL context after the call.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // A level without an image has size 0 and gives an empty vector.
  if (!rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Alpha is not compared. The bytes widen to int before the subtraction, so a negative difference
// is handled by abs.
bool Near(const uint8_t* rgba, Rgb colour, int tolerance) {
  return std::abs(rgba[0] - colour.R) <= tolerance && std::abs(rgba[1] - colour.G) <= tolerance &&
         std::abs(rgba[2] - colour.B) <= tolerance;
}

std::string Describe(const uint8_t* rgba) {
  char text[64];
  snprintf(text, sizeof text, "(%d, %d, %d, %d)", rgba[0], rgba[1], rgba[2], rgba[3]);
  return text;
}

TestWindow::TestWindow(int x, int y, int width, int height) {
  ::Display* display = XOpenDisplay(nullptr);
  // Without a display the object stays empty: Id() is 0 and Geometry returns false.
  if (!display) return;
  display_ = display;
  window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                0, 0);
  XMapWindow(display, window_);
  // Waits until the server has handled the requests, so that other connections can already use the
  // window's id.
  XSync(display, False);
}

TestWindow::~TestWindow() {
  if (!display_) return;
  auto* display = static_cast<::Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

bool TestWindow::Geometry(int* x, int* y, int* width, int* height) const {
  if (!display_) return false;
  auto* display = static_cast<::Display*>(display_);
  XSync(display, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window_, &attributes)) return false;
  Window child;
  // The attributes give a position relative to the parent, which need not be the root, so the
  // window's own corner (0, 0) is translated into root coordinates instead.
  XTranslateCoordinates(display, window_, attributes.root, 0, 0, x, y, &child);
  *width = attributes.width;
  *height = attributes.height;
  return true;
}
