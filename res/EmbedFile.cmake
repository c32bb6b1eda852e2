# Writes a C++ source holding the bytes of one file: cmake -DIN=... -DOUT=... -DSYMBOL=... -P EmbedFile.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}\n#include \"Resources.h\"\nextern const BYTE ${SYMBOL}[];\nextern const DWORD ${SYMBOL}Size;\nconst BYTE ${SYMBOL}[] = {\n${bytes}\n0};\nconst DWORD ${SYMBOL}Size = ${size};\n")
