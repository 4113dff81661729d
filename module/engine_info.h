// What the host tells the module through SetEngineInfo and SetModuleFont,
// and the module's identity constants.
#ifndef GOSSAMIRE_MODULE_ENGINE_INFO_H
#define GOSSAMIRE_MODULE_ENGINE_INFO_H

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

constexpr const char ModuleName[] = "3D Gossamire Screensaver";
constexpr const char RegistryName[] = "Gossamire";
constexpr double ModuleVersion = 1.0;
constexpr int32_t ModuleType = 0;
constexpr int32_t ModuleFlags = 1;

#endif
