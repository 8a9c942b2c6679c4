# The official BLAKE3 C implementation with its x86-64 SIMD code and runtime dispatch.
# scripts/setup.sh unpacks the sources into third_party/blake3/c.
set(BLAKE3_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/blake3/c" CACHE PATH "BLAKE3 C sources")
if(NOT EXISTS "${BLAKE3_SOURCE_DIR}/blake3.c")
  message(FATAL_ERROR "BLAKE3 sources not found in ${BLAKE3_SOURCE_DIR}; run scripts/setup.sh")
endif()

set(_b3 "${BLAKE3_SOURCE_DIR}")
add_library(blake3 STATIC ${_b3}/blake3.c ${_b3}/blake3_dispatch.c ${_b3}/blake3_portable.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  if(WIN32 AND MSVC)
    enable_language(ASM_MASM)
    set(_suffix x86-64_windows_msvc.asm)
  elseif(WIN32)
    set(_suffix x86-64_windows_gnu.S)
  else()
    set(_suffix x86-64_unix.S)
  endif()
  target_sources(blake3 PRIVATE
    ${_b3}/blake3_sse2_${_suffix} ${_b3}/blake3_sse41_${_suffix}
    ${_b3}/blake3_avx2_${_suffix} ${_b3}/blake3_avx512_${_suffix})
else()
  target_compile_definitions(blake3 PRIVATE BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512)
endif()
target_include_directories(blake3 SYSTEM PUBLIC ${_b3})
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(bs::blake3 ALIAS blake3)
