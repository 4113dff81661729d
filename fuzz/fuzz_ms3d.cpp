// The MilkShape reader on arbitrary model bytes (wrapped as entry 0 of a
// valid container), then what the species build does with a model it
// accepted: scaling, joint preparation, the skeleton and the welded template.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bfly_file.h"
#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "fuzz/memory_file.h"
#include "scene/butterfly.h"
#include "scene/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes = WrapEntry(data, size);
  BflyFile file;
  if (!OpenMemory(file, bytes.data(), bytes.size()) || !file.SelectEntry(0)) __builtin_trap();
  Ms3dModel model;
  if (!ReadMs3d(model, &file)) {
    if (model.Vertices || model.Triangles || model.Groups || model.Joints) __builtin_trap();
    return 0;
  }
  ScaleModel(model, 0.65f);
  if (!PrepareJoints(model)) return 0;
  Skeleton skeleton;
  if (!BuildSkeleton(skeleton, model)) return 0;
  Butterfly butterfly;
  InitTemplate(butterfly, skeleton, model, 0);
  return 0;
}
