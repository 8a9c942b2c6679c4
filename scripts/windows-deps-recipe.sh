# What the Windows dependencies are and how each one is built: sourced by windows-deps.sh, which
# keys its cache on this file and the source package versions, so that any change here (a build
# step, an option, the toolchain) builds the prefix anew, while the rest of windows-deps.sh (where
# the sources come from, caching, scheduling) can change without a rebuild.
# Expects: prefix (the install prefix), work (a scratch folder with src/ holding the downloaded
# source packages) and jobs (build parallelism).

triple=x86_64-w64-mingw32
packages=(openssl brotli libarchive googletest nlohmann-json3 qt6-base qt6-imageformats)

# Writes the toolchain file into the prefix and sets `toolchain` and `cmake_common`.
recipe_setup() {
  # The toolchain the dependencies are built with. It stays inside the prefix: Qt's installed
  # toolchain file loads it again when the WebP plugin (and later the project) is configured.
  cat > "$prefix/mingw-toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  toolchain="$prefix/mingw-toolchain.cmake"
  cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
}

unpack() { # unpack <package>: extracts the upstream source (no Debian patches are needed)
  local dir="$work/src/$1"
  mkdir -p "$dir"
  tar xf "$(ls "$work/src/$1"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)" -C "$dir" --strip-components=1
  echo "$dir"
}

build_openssl() {
  local s; s=$(unpack openssl)
  cd "$s"
  ./Configure mingw64 no-shared no-tests no-module --prefix="$prefix" --libdir=lib \
    CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib RC=$triple-windres
  make -j"$jobs" build_libs
  make install_dev
}

build_brotli() {
  local s; s=$(unpack brotli)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DBROTLI_DISABLE_TESTS=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
  # Static only: the "-static" archives take the plain names and the .pc files make their
  # private requirements public, so pkg-config's plain answer links statically.
  rm -f "$prefix"/bin/libbrotli*.dll "$prefix"/lib/libbrotli*.dll.a
  for lib in common dec enc; do
    mv "$prefix/lib/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
  done
  sed -i 's/^Requires.private:/Requires:/' "$prefix"/lib/pkgconfig/libbrotli*.pc
}

build_libarchive() {
  local s; s=$(unpack libarchive)
  local off=()
  for f in OPENSSL MBEDTLS NETTLE LIBB2 LZ4 LZO LZMA ZSTD ZLIB BZip2 LIBXML2 EXPAT PCREPOSIX \
           LibGCC CNG TAR CPIO CAT XATTR ACL ICONV TEST COVERAGE INSTALL_TESTS WERROR; do
    off+=(-DENABLE_$f=OFF)
  done
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" "${off[@]}" -DENABLE_INSTALL=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
  rm -f "$prefix"/bin/libarchive*.dll "$prefix"/lib/libarchive.dll.a
  mv "$prefix/lib/libarchive_static.a" "$prefix/lib/libarchive.a"
}

build_googletest() {
  local s; s=$(unpack googletest)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
}

build_nlohmann_json() {
  local s; s=$(unpack nlohmann-json3)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake --install "$s/build"
}

build_qtbase() {
  local s; s=$(unpack qt6-base)
  mkdir -p "$s/build"
  cd "$s/build"
  # Shared Qt (its DLLs lie beside the program), the Windows platform plugin, Core/Gui/Widgets
  # only. Debian's source lacks wintab.h, so tablet support is configured out.
  ../configure -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr -release -shared \
    -nomake examples -nomake tests -no-opengl -no-icu -no-dbus \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
    -no-feature-tabletevent -no-feature-sql -no-feature-network -no-feature-testlib \
    -no-feature-printsupport -no-feature-concurrent -no-feature-vulkan \
    -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  cmake --build . --parallel "$jobs"
  cmake --install .
}

build_qtimageformats() {
  local s; s=$(unpack qt6-imageformats)
  local features=()
  for f in icns jasper mng tga tiff wbmp macheif; do features+=(-DFEATURE_$f=OFF); done
  cmake -S "$s" -B "$s/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${features[@]}" \
    -DFEATURE_webp=ON -DFEATURE_system_webp=OFF
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
}

