# Every third-party library comes from the system (Debian packages listed in
# scripts/packages.txt); nothing is bundled.
if(EMSCRIPTEN)
  # The browser build finds the static libraries scripts/web/build.sh made.
  include(cmake/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile vorbisenc)
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# The movie code loads FFmpeg itself when the first movie opens, so it
# compiles against the headers and links none of the libraries.
add_library(quilla_ffmpeg_headers INTERFACE)
target_include_directories(quilla_ffmpeg_headers INTERFACE
  "$<TARGET_PROPERTY:PkgConfig::FFMPEG,INTERFACE_INCLUDE_DIRECTORIES>")
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
# Reading the game aloud loads libspeechd when it is turned on, so only its
# headers are needed to build.
pkg_check_modules(SPEECHD REQUIRED IMPORTED_TARGET speech-dispatcher)
add_library(quilla_speechd_headers INTERFACE)
target_include_directories(quilla_speechd_headers INTERFACE
  "$<TARGET_PROPERTY:PkgConfig::SPEECHD,INTERFACE_INCLUDE_DIRECTORIES>")
find_package(GTest REQUIRED)
if(QUILLA_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
endif()
