// A minimal Win32 host, run under Wine: loads gossamire.dll, finds all
// thirteen exports by name and calls those that need no GL context, checking
// their results and, on x86, that each returns with the stack as the caller
// left it (cdecl: the caller removes the arguments; x64 has one calling
// convention, so there is nothing to check there).
//   load_probe.exe <path of gossamire.dll>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int Failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++Failures;
}

using AnyFunction = void (*)();

#if defined(__i386__)
// Calls fn with nine zero 32-bit arguments as a cdecl caller would and returns
// how far the stack pointer moved: 0 for a cdecl callee, 36 for one that pops
// its own arguments.
int32_t StackDriftOfNineArgumentCall(AnyFunction fn) {
  int32_t drift;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl $0\n\tpushl $0\n\tpushl $0\n\tpushl $0\n\tpushl $0\n\t"
      "pushl $0\n\tpushl $0\n\tpushl $0\n\tpushl $0\n\t"
      "call *%1\n\t"
      "addl $36, %%esp\n\t"
      "movl %%esp, %0\n\t"
      "subl %%esi, %0\n\t"
      "movl %%esi, %%esp\n\t"
      : "=&r"(drift)
      : "r"(fn)
      : "esi", "eax", "ecx", "edx", "memory", "cc");
  return drift;
}

// Same for a one-argument call with a pointer argument.
int32_t StackDriftOfOneArgumentCall(AnyFunction fn, const void* argument) {
  int32_t drift;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %2\n\t"  // first move of %esp, so an %esp-relative operand still holds
      "call *%1\n\t"
      "addl $4, %%esp\n\t"
      "movl %%esp, %0\n\t"
      "subl %%esi, %0\n\t"
      "movl %%esi, %%esp\n\t"
      : "=&r"(drift)
      : "r"(fn), "g"(argument)
      : "esi", "eax", "ecx", "edx", "memory", "cc");
  return drift;
}
#endif

template <typename T>
T Export(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<AnyFunction>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: load_probe <gossamire.dll>\n");
    return 2;
  }
  // LoadLibrary fails when DllMain reports failure for the process attach.
  HMODULE module = LoadLibraryA(argv[1]);
  Check(module != nullptr, "LoadLibrary loads the module");
  if (!module) {
    std::printf("LoadLibrary(%s) failed with error %lu\n", argv[1], GetLastError());
    return 1;
  }

  static const char* const Names[] = {
      "SetEngineInfo", "SetModuleFont",   "SetupStuff",       "UpdateStuff",
      "DrawStuff",     "EndStuff",        "DisplayDialog",    "GetModuleName",
      "GetRegistryPath", "GetModuleVersion", "GetModuleType", "GetModuleFlags",
      "HandleInteractiveStuff"};
  for (const char* name : Names) {
    char what[64];
    std::snprintf(what, sizeof what, "GetProcAddress finds %s", name);
    Check(GetProcAddress(module, name) != nullptr, what);
  }

  // The identity queries: string copied with its zero byte, nothing beyond.
  struct StringCase {
    const char* Export;
    const char* Expected;
  };
  static const StringCase Strings[] = {{"GetModuleName", "3D Gossamire Screensaver"},
                                       {"GetRegistryPath", "Gossamire"}};
  for (const StringCase& c : Strings) {
    auto fn = Export<uint32_t (*)(char*)>(module, c.Export);
    if (!fn) continue;
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    const uint32_t length = std::strlen(c.Expected) + 1;
    const uint32_t result = fn(buffer);
    char what[96];
    std::snprintf(what, sizeof what, "%s writes \"%s\", returns %u (got %u), leaves the rest",
                  c.Export, c.Expected, length, result);
    Check(result == length && std::memcmp(buffer, c.Expected, length) == 0 &&
              buffer[length] == 'x',
          what);
  }

  if (auto version = Export<double (*)()>(module, "GetModuleVersion"))
    Check(version() == 1.0, "GetModuleVersion returns 1.0");
  if (auto type = Export<int32_t (*)()>(module, "GetModuleType"))
    Check(type() == 0, "GetModuleType returns 0");
  if (auto flags = Export<int32_t (*)()>(module, "GetModuleFlags"))
    Check(flags() == 1, "GetModuleFlags returns 1");
  if (auto interactive = Export<uint8_t (*)()>(module, "HandleInteractiveStuff"))
    Check(interactive() == 0, "HandleInteractiveStuff returns false");
  if (auto update = Export<uint8_t (*)(double)>(module, "UpdateStuff")) {
    Check(update(0.02) == 1 && update(0.0) == 1 && update(-1.0) == 1,
          "UpdateStuff returns true for positive, zero and negative steps");
  }

#if defined(__i386__)
  // The calling convention, on the widest and on a one-pointer export.
  if (auto setEngineInfo = Export<AnyFunction>(module, "SetEngineInfo"))
    Check(StackDriftOfNineArgumentCall(setEngineInfo) == 0,
          "SetEngineInfo leaves its nine arguments to the caller (cdecl)");
  if (auto setModuleFont = Export<AnyFunction>(module, "SetModuleFont")) {
    static const uint32_t Font[96] = {};
    Check(StackDriftOfOneArgumentCall(setModuleFont, Font) == 0,
          "SetModuleFont leaves its argument to the caller (cdecl)");
  }
#endif

  Check(FreeLibrary(module) != 0, "FreeLibrary unloads the module");
  std::printf("%d check(s) failed\n", Failures);
  return Failures == 0 ? 0 : 1;
}
