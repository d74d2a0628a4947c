# Third-party libraries for the browser: static libraries built with
# Emscripten from Debian's source packages by scripts/web/build.sh, one
# install prefix each, named in QUILLA_WEB_PREFIXES. Their pkg-config files
# are read through PKG_CONFIG_LIBDIR, so that the targets carry the same
# names as on the desktop.
set(QUILLA_WEB_PREFIXES "" CACHE STRING "Install prefixes of the libraries built for the web")
if(NOT QUILLA_WEB_PREFIXES)
  message(FATAL_ERROR "QUILLA_WEB_PREFIXES is empty: build for the web with scripts/web/build.sh")
endif()
set(web_pc_dirs "")
foreach(prefix IN LISTS QUILLA_WEB_PREFIXES)
  list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
  list(APPEND web_pc_dirs "${prefix}/lib/pkgconfig")
endforeach()
list(JOIN web_pc_dirs ":" web_pc_path)
set(ENV{PKG_CONFIG_LIBDIR} "${web_pc_path}")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
# Static libraries: link what each needs in turn too.
set(PKG_CONFIG_ARGN --static)

# The page has no threads: the program decodes its sounds on the thread
# that mixes them (the browser's audio callback runs on the main thread).
add_library(Threads::Threads INTERFACE IMPORTED)

pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
add_library(ZLIB::ZLIB ALIAS PkgConfig::ZLIB)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
add_library(PNG::PNG ALIAS PkgConfig::PNG)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile vorbisenc)
# No fontconfig in the browser: the fonts are files of the page's data, found
# in one folder.
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET freetype2)
set(QUILLA_FONT_FOLDER "/fonts" CACHE STRING "Folder the browser build finds its fonts in")
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# No loading of libraries at run time in a page: FFmpeg is linked in.
add_library(quilla_ffmpeg_headers INTERFACE)
target_link_libraries(quilla_ffmpeg_headers INTERFACE PkgConfig::FFMPEG)
target_compile_definitions(quilla_ffmpeg_headers INTERFACE QUILLA_FFMPEG_LINKED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
# Reading aloud loads libspeechd at run time, which a page cannot: it stays
# silent there. Only the declarations of the machine's header are used.
find_path(QUILLA_SPEECHD_INCLUDE libspeechd.h PATHS /usr/include/speech-dispatcher
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(quilla_speechd_headers INTERFACE)
target_include_directories(quilla_speechd_headers INTERFACE "${QUILLA_SPEECHD_INCLUDE}")

# The C library has no CP932 converter: the text code takes the table
# scripts/web/build.sh wrote from the build machine's.
set(QUILLA_CP932_TABLE "" CACHE FILEPATH "The CP932 table as C++ initialisers (scripts/web/cp932-table.cpp)")
if(NOT EXISTS "${QUILLA_CP932_TABLE}")
  message(FATAL_ERROR "QUILLA_CP932_TABLE names no file: build for the web with scripts/web/build.sh")
endif()

# C++ exceptions are used by the standard library calls the engine makes
# (allocation, std::filesystem): Emscripten turns them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
