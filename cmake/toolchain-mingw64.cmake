# Cross build for 64-bit Windows with mingw-w64 (Debian's gcc-mingw-w64).
# The POSIX thread flavour of the compiler is used because it gives std::mutex
# and std::thread; its runtime (winpthread, libstdc++, libgcc) is linked
# statically, so the plug-in carries no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_qs_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_qs_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_qs_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_qs_triple}-windres)
set(CMAKE_AR ${_qs_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_qs_triple}-ranlib CACHE FILEPATH "")

# GLEW and GoogleTest built for this target by scripts/windows-glew.sh and
# scripts/windows-build.sh live in one prefix beside the sources.
get_filename_component(_qs_deps "${CMAKE_CURRENT_LIST_DIR}/../third_party/mingw" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "${_qs_deps}" /usr/${_qs_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and the plug-in link the compiler runtime statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The tests run under Wine, which sees the build machine's files on drive Z:;
# paths compiled into the tests get this prefix.
set(QS_HOST_PATH_PREFIX "Z:")
