# The Debian package, built by CPack from the install rules (scripts/package.sh
# runs it). The libraries it depends on are found by dpkg-shlibdeps in the
# installed programs, never listed by hand.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilla)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for script-driven visual novels")
set(CPACK_PACKAGE_DESCRIPTION
    "Quilla plays visual novels written as text scripts, with layered pictures,
text with ruby, choices, voices, music, movies, saved games, a backlog and
extras, all read from .paz archives in the game's folder. Started without a
game it plays the demo game that comes with it.
.
The package also holds the tools to make such games: an archive tool, a
script checker, a headless runner that plays a game without a window, and a
tool that shows the game's data files as text.")
set(CPACK_PACKAGE_CONTACT "The Quilla developers <quilla@example.org>")
# Not "games": that section means programs in /usr/games, and these are in
# /usr/bin beside the tools.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Installed programs carry no debugging symbols.
set(CPACK_STRIP_FILES ON)
# The recommended packages (the message fonts, the movie libraries) are
# found by scripts/package.sh.
include(CPack)
