# The sources a fuzz target or a corpus replay links, shared by the clang fuzz
# tree (fuzz/CMakeLists.txt) and the gcc replay tests (tests/fuzz).
set(GOSSAMIRE_FUZZ_READER_SOURCES
  ${root}/bfly/bfly_file.cpp
  ${root}/bfly/ms3d.cpp
  ${root}/bfly/model_prep.cpp
  ${root}/bfly/pixel_block.cpp
  ${root}/bfly/tga.cpp
  ${root}/bfly/texture_image.cpp
  ${root}/bfly/texture_rgba.cpp
  ${root}/butterflies/butterfly.cpp
  ${root}/butterflies/skeleton.cpp
  ${root}/math/matrix4.cpp
  ${root}/math/quat.cpp
  ${root}/module/fatal.cpp
  ${root}/fuzz/memory_file.cpp
  ${root}/fuzz/quiet_platform.cpp
  ${root}/platform/posix/regular_file.cpp
  ${root}/platform/posix/registry_file.cpp)
set(GOSSAMIRE_FUZZ_WRITER_SOURCES
  ${root}/tools/bflywrite/bfly_writer.cpp
  ${root}/tools/bflywrite/byte_writer.cpp
  ${root}/tools/bflywrite/ms3d_writer.cpp
  ${root}/tools/bflywrite/tga_writer.cpp)
