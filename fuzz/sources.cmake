# Shared by the clang fuzz tree (fuzz/CMakeLists.txt) and the gcc replay
# tests (tests/fuzz). The readers come from the layer libraries
# (gossamire_formats and what it links); this is what stands in for the
# platform seam under them: the Linux backend's bounded reader and host hooks,
# the settings store file (fuzz_store), messages captured instead of shown,
# and no GL.
set(GOSSAMIRE_FUZZ_PLATFORM_SOURCES
  ${root}/tests/support/message_capture.cpp
  ${root}/platform/posix/system/regular_file.cpp
  ${root}/platform/posix/system/bounded_file.cpp
  ${root}/platform/posix/system/host_hooks.cpp
  ${root}/platform/posix/settings/registry_file.cpp
  ${root}/fuzz/gl_stub.cpp)
# The layers the reader targets link, bottom first.
set(GOSSAMIRE_FUZZ_LAYERS base math formats scene)
set(GOSSAMIRE_FUZZ_WRITER_SOURCES
  ${root}/tools/bflywrite/bfly_writer.cpp
  ${root}/tools/bflywrite/byte_writer.cpp
  ${root}/tools/bflywrite/ms3d_writer.cpp
  ${root}/tools/bflywrite/tga_writer.cpp)
# The picture decoder and the libraries it drives (those are not
# instrumented; the decoder's own code and its use of them are), then the
# scaling into the backdrop's bitmap (stb_image_resize is instrumented).
set(GOSSAMIRE_FUZZ_PICTURE_SOURCES
  ${root}/platform/posix/picture/picture_decode.cpp
  ${root}/platform/posix/picture/decode_bmp.cpp
  ${root}/platform/posix/picture/decode_gif.cpp
  ${root}/platform/posix/picture/decode_jpeg.cpp
  ${root}/platform/posix/picture/exif_orientation.cpp
  ${root}/platform/posix/picture/decode_png.cpp
  ${root}/platform/posix/picture/decode_webp.cpp
  ${root}/platform/posix/picture/picture_format.cpp
  ${root}/platform/posix/picture/bitmap.cpp
  ${root}/platform/posix/picture/box_reduce.cpp
  ${root}/platform/posix/picture/render_picture.cpp
  ${root}/platform/posix/stb/stb_image_resize.cpp)
find_path(FUZZ_STB_INCLUDE_DIR stb_image_resize.h PATH_SUFFIXES stb REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_PICTURE_LIBS REQUIRED IMPORTED_TARGET libjpeg libpng libwebp)
find_package(GIF REQUIRED)
# bfly make's picture steps and OpenCV, which they drive (not instrumented).
set(GOSSAMIRE_FUZZ_MAKE_SOURCES
  ${root}/tools/bfly/make/shape.cpp
  ${root}/tools/bfly/make/mirror_axis.cpp
  ${root}/tools/bfly/make/symmetric_shape.cpp
  ${root}/tools/bfly/make/mirror_cut.cpp
  ${root}/tools/bfly/make/agreement_chance.cpp
  ${root}/tools/bfly/make/upright.cpp
  ${root}/tools/bfly/make/see_through.cpp)
find_path(FUZZ_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(FUZZ_OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(FUZZ_OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)
# Numbers a compositor sends about an output, and the user-dirs file's text.
set(GOSSAMIRE_FUZZ_OUTPUT_SCALE_SOURCES ${root}/hosts/wayland/buffer_layout.cpp)
set(GOSSAMIRE_FUZZ_USER_DIRS_SOURCES ${root}/platform/posix/system/user_dirs.cpp)
