// Who the module is: the names and numbers it gives the host, and the name
// its settings are stored under.
#ifndef GOSSAMIRE_BASE_IDENTITY_H
#define GOSSAMIRE_BASE_IDENTITY_H

#include <cstdint>

constexpr const char ModuleName[] = "3D Gossamire Screensaver";
constexpr const char RegistryName[] = "Gossamire";
constexpr double ModuleVersion = 1.0;
constexpr int32_t ModuleType = 0;
constexpr int32_t ModuleFlags = 1;

#endif
