// The thirteen exports: each stores, answers or hands over at once.
#include "module/gossamire.h"

#include <cstring>

#include "base/identity.h"
#include "dialog/dialog_parts.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "platform/platform.h"

extern "C" {

// Only stores the values; the drawing size is read again in each frame, so a new width or height
// takes effect at the next DrawStuff.
GOSSAMIRE_API void SetEngineInfo(uint8_t reserved1, int32_t reserved2, int32_t reserved3,
                                 int32_t width, int32_t height, int32_t reserved4,
                                 uint32_t hostFlags, GossamireHandle window, int32_t reserved5) {
  EngineInfo.Reserved1 = reserved1;
  EngineInfo.Reserved2 = reserved2;
  EngineInfo.Reserved3 = reserved3;
  EngineInfo.Width = width;
  EngineInfo.Height = height;
  EngineInfo.Reserved4 = reserved4;
  EngineInfo.HostFlags = hostFlags;
  EngineInfo.Window = window;
  EngineInfo.Reserved5 = reserved5;
}

GOSSAMIRE_API void SetModuleFont(const uint32_t* table) {
  // Nothing reads the table; a host that passes none has nothing to copy.
  if (!table) return;
  // Always copies 96 entries, 384 bytes, so the host's table must be at least that long.
  std::memcpy(ModuleFont, table, sizeof ModuleFont);
}

// Each call runs one stage: the first four return 0 and the fifth returns 1.
GOSSAMIRE_API uint8_t SetupStuff(void) { return RunSetupStage() ? 1 : 0; }

// Steps are not summed: if this is called twice before DrawStuff, only the later step moves the
// swarm.
GOSSAMIRE_API uint8_t UpdateStuff(double timeStep) {
  RecordTimeStep(timeStep);
  return 1;
}

GOSSAMIRE_API void DrawStuff(void) { DrawFrame(); }

// Leaves the set-up stage where it was, so calling SetupStuff afterwards does not rebuild the
// swarm.
GOSSAMIRE_API void EndStuff(void) { TearDown(); }

GOSSAMIRE_API int32_t DisplayDialog(GossamireHandle parent, GossamireHandle instance,
                                    uint32_t flags) {
  // Replaces the flags SetEngineInfo stored; the other fields keep their values.
  EngineInfo.HostFlags = flags;
  // Modal: returns once the dialog has closed, whichever button closed it.
  PlatformRunSettingsDialog(parent, instance, MakeSettingsDialogParts());
  return 1;
}

// The count includes the terminating zero, 25 for this name, and the buffer must have room for
// that many bytes.
GOSSAMIRE_API uint32_t GetModuleName(char* buffer) {
  std::memcpy(buffer, ModuleName, sizeof ModuleName);
  return sizeof ModuleName;
}

// Same contract as GetModuleName; here 10 bytes, zero included.
GOSSAMIRE_API uint32_t GetRegistryPath(char* buffer) {
  std::memcpy(buffer, RegistryName, sizeof RegistryName);
  return sizeof RegistryName;
}

GOSSAMIRE_API double GetModuleVersion(void) { return ModuleVersion; }

GOSSAMIRE_API int32_t GetModuleType(void) { return ModuleType; }

GOSSAMIRE_API int32_t GetModuleFlags(void) { return ModuleFlags; }

GOSSAMIRE_API uint8_t HandleInteractiveStuff(void) { return 0; }

}  // extern "C"
