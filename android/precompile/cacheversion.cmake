# Writes the compiler's cache version: a digest over the sources that decide
# what the pre-processor leaves in a document and its compiling data (what
# the pre-processor's library and every library it links compile, with the
# headers beside them), each by its path below the source root and its
# content. Any change to them makes every object file and run record of an
# older build stale, without anyone raising a number by hand.
#
# cmake -DROOT=<source root> -DINPUTS=<file listing the sources> -DOUTPUT=<.cpp> -P cacheversion.cmake
file(STRINGS "${INPUTS}" sources)
list(SORT sources)
set(digests "")
foreach(source IN LISTS sources)
  file(SHA256 "${ROOT}/${source}" digest)
  string(APPEND digests "${source} ${digest}\n")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING "${whole}" 0 8 version)
set(text "// Written by cacheversion.cmake from the pre-processor's sources.\n#include \"android/precompile/compilecache.h\"\n\nconst uint32_t kCompilerCacheVersion = 0x${version}u;\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
