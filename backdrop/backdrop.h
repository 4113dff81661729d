// The backdrop: the picture behind the butterflies, from a grab of the
// screen, the desktop wallpaper or a random picture in a folder.
#ifndef GOSSAMIRE_BACKDROP_BACKDROP_H
#define GOSSAMIRE_BACKDROP_BACKDROP_H

#include <cstdint>

// The one OpenGL texture name of the backdrop; 0 until a source made one.
extern uint32_t BackdropTexture;

// restore false: moves the host's saver window (the window the host named)
// off the screen (its top-left corner to where its bottom-right corner was),
// has the desktop repaint and waits 1000 ms. restore true: moves it back to
// the screen's top-left corner. Its size never changes; with no window
// nothing happens.
void MoveSaverWindow(uintptr_t window, bool restore);

// Copies the screen into a new BackdropTexture; false (texture untouched)
// when there is no screen to read or the bitmap cannot be made.
bool GrabScreen();

// Writes the wallpaper's file name into buffer[260]: the wallpaper store's
// value when there is one, else the desktop environment's own setting.
bool ReadWallpaperPath(char* buffer);

// Picks a .jpg, .gif or .bmp entry of the folder (which ends with the path
// separator) at random, one draw, and writes its bare name into name[260].
bool PickRandomPicture(const char* folder, char* name);

// Deletes the texture, then loads the picture file at path, or a random
// picture of the folder at path, into a new 512 x 512 texture named by texture.
bool LoadBackdropPicture(const char* path, uint32_t& texture);

// Draws BackdropTexture over the whole drawing area, width x height, in its
// own orthographic projection; leaves colour white, lighting and depth test
// on, modelview mode.
void DrawBackdrop(int32_t width, int32_t height);

#endif
