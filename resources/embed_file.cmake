# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -DHEADER=path -P embed_file.cmake
# Writes the bytes of INPUT as a C++ array SYMBOL and its size SYMBOLSize; an
# empty array when INPUT does not exist.
set(bytes "")
if(EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\n"
  "const unsigned char ${SYMBOL}[] = {\n  ${bytes}0};\n"
  "const size_t ${SYMBOL}Size = sizeof ${SYMBOL} - 1;\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
