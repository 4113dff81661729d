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

// The hooks a Linux host may export and the environment variables it may set.
#include "platform/host_contract.h"

#endif
