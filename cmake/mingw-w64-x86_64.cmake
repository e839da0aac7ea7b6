# Cross-compiles the instrument as a 64-bit Windows DLL with the POSIX-thread mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# zlib, libpng and FreeType for Windows are built as static libraries by scripts/build-mingw-deps.sh.
get_filename_component(KV_MINGW_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-mingw-deps/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KV_MINGW_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Always these static libraries, never an import library that a mingw package may have put under
# /usr/x86_64-w64-mingw32 (a zlib1.dll import would make the DLL fail to load on a stock Windows).
set(ZLIB_INCLUDE_DIR ${KV_MINGW_DEPS_PREFIX}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${KV_MINGW_DEPS_PREFIX}/lib/libz.a CACHE FILEPATH "" FORCE)
set(PNG_PNG_INCLUDE_DIR ${KV_MINGW_DEPS_PREFIX}/include CACHE PATH "" FORCE)
set(PNG_LIBRARY ${KV_MINGW_DEPS_PREFIX}/lib/libpng16.a CACHE FILEPATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_ft2build ${KV_MINGW_DEPS_PREFIX}/include/freetype2 CACHE PATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_freetype2 ${KV_MINGW_DEPS_PREFIX}/include/freetype2 CACHE PATH "" FORCE)
set(FREETYPE_LIBRARY ${KV_MINGW_DEPS_PREFIX}/lib/libfreetype.a CACHE FILEPATH "" FORCE)
