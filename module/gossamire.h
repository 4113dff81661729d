// The thirteen entry points through which a screensaver host drives the module.
//
// Lifecycle: SetEngineInfo, then SetupStuff once per turn of the host's loop
// until it returns true, then per frame UpdateStuff and DrawStuff, and EndStuff
// once at the end. DisplayDialog may be called on its own. The identity queries
// may be called at any time. Everything runs on the host's one thread; all but
// the dialog and the identity queries need the host's OpenGL context current.
#ifndef GOSSAMIRE_MODULE_GOSSAMIRE_H
#define GOSSAMIRE_MODULE_GOSSAMIRE_H

#include <stdint.h>

#if defined(_WIN32)
#define GOSSAMIRE_API __declspec(dllexport)
#else
#define GOSSAMIRE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A window or instance handle: HWND/HINSTANCE on Windows, an X11 window id on
// Linux (0 when the host has none). Pointer-sized on every target.
typedef uintptr_t GossamireHandle;

GOSSAMIRE_API void SetEngineInfo(uint8_t reserved1, int32_t reserved2, int32_t reserved3,
                                 int32_t width, int32_t height, int32_t reserved4,
                                 uint32_t hostFlags, GossamireHandle window, int32_t reserved5);
GOSSAMIRE_API void SetModuleFont(const uint32_t* table);
GOSSAMIRE_API uint8_t SetupStuff(void);
GOSSAMIRE_API uint8_t UpdateStuff(double timeStep);
GOSSAMIRE_API void DrawStuff(void);
GOSSAMIRE_API void EndStuff(void);
GOSSAMIRE_API int32_t DisplayDialog(GossamireHandle parent, GossamireHandle instance, uint32_t flags);
GOSSAMIRE_API uint32_t GetModuleName(char* buffer);
GOSSAMIRE_API uint32_t GetRegistryPath(char* buffer);
GOSSAMIRE_API double GetModuleVersion(void);
GOSSAMIRE_API int32_t GetModuleType(void);
GOSSAMIRE_API int32_t GetModuleFlags(void);
GOSSAMIRE_API uint8_t HandleInteractiveStuff(void);

#ifdef __cplusplus
}
#endif

// On Linux a host that wants the module's quit requests (the counterpart of
// the Windows thread quit message) exports this function from its executable
// (link with -rdynamic); the module looks it up at run time.
#define GOSSAMIRE_HOST_QUIT_SYMBOL "GossamireHostPostQuit"

// A Linux host may also export this function (int32_t, no arguments), which
// answers non-zero once the host has caught a stop signal: the module's waits
// during set-up then end early instead of holding the host for seconds.
#define GOSSAMIRE_HOST_INTERRUPTED_SYMBOL "GossamireHostInterrupted"

// A Linux host whose saver covers the screen may export this function
// (int32_t, no arguments), answering non-zero when a message box would sit
// unseen beneath the saver and hold the run: the module's messages then go
// to standard error only.
#define GOSSAMIRE_HOST_NO_MESSAGE_BOXES_SYMBOL "GossamireHostNoMessageBoxes"

// A Linux host may export this function (int32_t, taking the window as
// uintptr_t), answering non-zero when the host created that window. A
// window the host did not create (one named by another program) is never
// moved; without the function every window the host passes may be moved.
#define GOSSAMIRE_HOST_OWNS_WINDOW_SYMBOL "GossamireHostOwnsWindow"

#endif
