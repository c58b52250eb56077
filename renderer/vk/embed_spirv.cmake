# Turns one SPIR-V file into a C++ source that defines it as an array of 32-bit words.
# cmake -DINPUT=x.spv -DOUTPUT=x.cpp -DSYMBOL=vk_spirv_x -P embed_spirv.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" chars)
math(EXPR remainder "${chars} % 8")
if(chars EQUAL 0 OR NOT remainder EQUAL 0)
  message(FATAL_ERROR "${INPUT} is not a whole number of SPIR-V words")
endif()
# SPIR-V words are little-endian in the file; the array holds them as numbers.
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
string(REGEX REPLACE "(0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,0x[0-9a-f]+u,)" "\\1\n    " words "${words}")
math(EXPR bytes "${chars} / 2")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} at build time; do not edit.
#include \"renderer/vk/vk_spirv.h\"

static const uint32_t words[] = {
    ${words}
};
const vkSpirv_t ${SYMBOL} = { words, ${bytes} };
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
