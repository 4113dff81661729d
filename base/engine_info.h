// What the host tells the module through SetEngineInfo and SetModuleFont.
// The module's identity constants are in base/identity.h.
#ifndef GOSSAMIRE_BASE_ENGINE_INFO_H
#define GOSSAMIRE_BASE_ENGINE_INFO_H

#include <cstdint>

struct EngineInfoRecord {
  uint8_t Reserved1 = 0;
  int32_t Reserved2 = 0;
  int32_t Reserved3 = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Reserved4 = 0;
  uint32_t HostFlags = 0;
  uintptr_t Window = 0;
  int32_t Reserved5 = 0;
};

extern EngineInfoRecord EngineInfo;

constexpr int ModuleFontEntries = 96;
extern uint32_t ModuleFont[ModuleFontEntries];

#endif
