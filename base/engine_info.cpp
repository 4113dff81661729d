/*
 * Holds the single shared engine record and font table, zero at start.
 */
#include "base/engine_info.h"

EngineInfoRecord EngineInfo;
uint32_t ModuleFont[ModuleFontEntries] = {};
