# Turns a file into a C++ source holding its bytes:
#   cmake -DIN=file -DOUT=file.cpp -DNAME=Symbol -P embed.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}; do not edit.\n#include \"assets/assets.h\"\n\nnamespace corvanel::assets {\nnamespace {\nconst uint8_t kData[${size}] = {\n${bytes}};\n}  // namespace\n\nstd::span<const uint8_t> ${NAME}() { return kData; }\n\n}  // namespace corvanel::assets\n")
file(RENAME "${OUT}.tmp" "${OUT}")
