# Cross-compiling for 64-bit Windows with MinGW-w64's posix-thread compilers (the win32-thread
# variant lacks std::mutex and std::thread). BOOTSTRAPPER_WIN_DEPS names the prefix holding the
# cross-built dependencies (scripts/windows-deps.sh); QT_HOST_PATH the host's Qt tools (moc, rcc).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_ASM_COMPILER ${triple}-gcc-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT BOOTSTRAPPER_WIN_DEPS AND DEFINED ENV{BOOTSTRAPPER_WIN_DEPS})
  set(BOOTSTRAPPER_WIN_DEPS "$ENV{BOOTSTRAPPER_WIN_DEPS}")
endif()
if(NOT BOOTSTRAPPER_WIN_DEPS)
  message(FATAL_ERROR "Set BOOTSTRAPPER_WIN_DEPS to the prefix of the cross-built dependencies")
endif()
# try_compile projects read this file again and need the prefix too.
set(ENV{BOOTSTRAPPER_WIN_DEPS} "${BOOTSTRAPPER_WIN_DEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BOOTSTRAPPER_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH "${BOOTSTRAPPER_WIN_DEPS}" /usr/${triple})
set(CMAKE_PREFIX_PATH "${BOOTSTRAPPER_WIN_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config answers for the Windows libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${BOOTSTRAPPER_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Every library the dependencies were built as is static except Qt's.
set(OPENSSL_USE_STATIC_LIBS ON)
