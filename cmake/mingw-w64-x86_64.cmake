# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain (the posix-thread g++, whose
# C++ library has std::thread and std::mutex). Programs are linked statically against the
# compiler's own libraries, so they need no DLL beside them but the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRACER_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TRACER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRACER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TRACER_MINGW_TRIPLE}-windres)

# Libraries and packages come from the toolchain's own tree, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TRACER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on the build machine.
find_program(TRACER_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TRACER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRACER_WINE})
endif()
