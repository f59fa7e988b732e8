# Every outside library the build uses, found once here. scripts/install-deps.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Lua built as C++: a Lua error unwinds as a C++ exception, so C++ destructors between the raise
# and the protected call run.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)

# LPeg is linked by name: its pkg-config file would pull in the C build of Lua as well.
find_library(LPEG_LIBRARY NAMES lua5.4-lpeg REQUIRED)
add_library(gameshell_lpeg INTERFACE)
target_link_libraries(gameshell_lpeg INTERFACE ${LPEG_LIBRARY})

find_package(CURL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED)
# Glyphs of the interface system's texts.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# Finds the default font when it is not at its Debian path.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The player's window and audio device (headless runs use neither).
find_package(SDL2 REQUIRED)
# Xlib beside SDL: the window takes X errors and a lost display itself instead of exiting.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# Audio clips decoded from bundle bytes (WAV, FLAC, Ogg Vorbis/Opus).
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Clips at other rates converted to the mixer's 48 kHz.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
# The command line of the tools.
find_package(CLI11 REQUIRED)

if(GAMESHELL_TESTS OR GAMESHELL_BENCH)
  find_package(GTest REQUIRED)
  find_package(Protobuf)
endif()
if(GAMESHELL_BENCH)
  find_package(benchmark REQUIRED)
endif()
