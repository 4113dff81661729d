// A save of the settings store: parse the file, look up and set the module's
// values, write the text back; for stores of 64 KiB, 256 KiB and 1 MiB (the
// largest that is read) in the shapes that cost most per byte. The time per
// byte should stay flat as the size grows.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/posix/settings/registry_file.h"

namespace {

const char Key[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";

// Repeats the piece after the head until the text has size bytes.
std::string Fill(const std::string& head, const std::string& piece, size_t size) {
  std::string text = head;
  while (text.size() + piece.size() <= size) text += piece;
  return text;
}

std::string OneByteLines(size_t size) {
  return Fill(std::string("REGEDIT4\n\n[") + Key + "]\n", "x\n", size);
}

// One section whose name is half the file, then blank lines.
std::string LongSectionName(size_t size) {
  const std::string head = "REGEDIT4\n\n[" + std::string(size / 2, 'k') + "]\n";
  return Fill(head, "\n", size);
}

// One hex value continued over every line.
std::string ContinuedValue(size_t size) {
  std::string text = Fill(std::string("REGEDIT4\n\n[") + Key + "]\n\"Blob\"=hex:00,\\\n",
                          "  00,\\\n", size - 8);
  return text + "  00\n";
}

std::string ManySections(size_t size) {
  return Fill("REGEDIT4\n\n", "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:00000001\n", size);
}

std::string ManyValues(size_t size) {
  return Fill(std::string("REGEDIT4\n\n[") + Key + "]\n", "\"Name\"=\"value\"\n", size);
}

RegistryValue Dword(uint32_t number) {
  RegistryValue value;
  value.Type = RegistryTypeDword;
  value.Data.assign(reinterpret_cast<const char*>(&number), 4);
  return value;
}

void Save(benchmark::State& state, std::string (*make)(size_t)) {
  const std::string text = make(static_cast<size_t>(state.range(0)));
  const char* names[] = {"BFlySize", "MaxBFly", "MixBFly", "WantShadow",
                         "Selected BFly", "FlySpeed", "BGType", "BGPath"};
  for (auto _ : state) {
    RegistryFile file;
    file.Parse(text);
    RegistryValue value;
    benchmark::DoNotOptimize(file.FindValue(Key, "BFlySize", &value));
    file.AddKey(Key);
    for (const char* name : names) file.SetValue(Key, name, Dword(1));
    std::string out = file.Format();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(Save, OneByteLines, OneByteLines)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, LongSectionName, LongSectionName)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, ContinuedValue, ContinuedValue)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, ManySections, ManySections)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, ManyValues, ManyValues)->Apply(Sizes);

BENCHMARK_MAIN();
