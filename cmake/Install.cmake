# What `cmake --install` puts where: the programs in bin/, the demo game, the
# icon, the desktop entry, the AppStream data, the manual pages and the bash
# completion in share/. The installed `quilla` finds the demo relative to its
# own location, so an install under any prefix, or a package unpacked
# anywhere, plays it without an argument.

set(quilla_programs quilla quilla-run quilla-paz quilla-save quilla-lint quilla-demo)
set(quilla_demo_dir "${CMAKE_INSTALL_DATADIR}/quilla/demo")
file(RELATIVE_PATH quilla_demo_from_bin "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quilla/demo")
target_compile_definitions(quilla PRIVATE QUILLA_INSTALLED_DEMO="${quilla_demo_from_bin}")

install(TARGETS ${quilla_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The demo's archives and the icons are made by the installed build's own
# generator as the files are installed (the same build gives the same bytes),
# so a normal build does not spend the time on them.
install(CODE "
  set(quilla_share \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  file(REMOVE_RECURSE \"\${quilla_share}/quilla/demo\")
  message(STATUS \"Writing the demo game: \${quilla_share}/quilla/demo\")
  execute_process(COMMAND \"$<TARGET_FILE:quilla-demo>\" \"\${quilla_share}/quilla/demo\"
                  RESULT_VARIABLE demo_result OUTPUT_QUIET)
  message(STATUS \"Writing the icons: \${quilla_share}/icons/hicolor\")
  execute_process(COMMAND \"$<TARGET_FILE:quilla-demo>\" --icons \"\${quilla_share}/icons/hicolor\"
                  RESULT_VARIABLE icons_result)
  if(NOT demo_result EQUAL 0 OR NOT icons_result EQUAL 0)
    message(FATAL_ERROR \"quilla-demo failed: \${demo_result} \${icons_result}\")
  endif()
  file(GLOB_RECURSE written \"\${quilla_share}/quilla/demo/*\"
                            \"\${quilla_share}/icons/hicolor/*/apps/quilla.png\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${written})
")

install(FILES "${PROJECT_SOURCE_DIR}/data/quilla.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/data/${QUILLA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PROJECT_SOURCE_DIR}/data/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quilla")
# bash-completion loads a command's completion from a file of its name.
foreach(program IN LISTS quilla_programs)
  install(FILES "${PROJECT_SOURCE_DIR}/data/bash-completion/quilla"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME "${program}")
endforeach()

# Manual pages, compressed as the manual's readers expect them (-n: no name
# or time stamp inside, so the same page gives the same bytes).
find_program(GZIP gzip REQUIRED)
set(quilla_man_pages "")
foreach(program IN LISTS quilla_programs)
  set(page "${PROJECT_SOURCE_DIR}/docs/man/${program}.1")
  set(plain "${PROJECT_BINARY_DIR}/man/${program}.1")
  set(packed "${plain}.gz")
  add_custom_command(OUTPUT "${packed}"
                     COMMAND "${CMAKE_COMMAND}" -E copy "${page}" "${plain}"
                     COMMAND "${GZIP}" -9nf "${plain}"
                     DEPENDS "${page}" VERBATIM)
  list(APPEND quilla_man_pages "${packed}")
endforeach()
add_custom_target(man_pages ALL DEPENDS ${quilla_man_pages})
install(FILES ${quilla_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The change log, compressed the same way, beside the copyright notice.
set(quilla_changelog "${PROJECT_BINARY_DIR}/doc/changelog")
add_custom_command(OUTPUT "${quilla_changelog}.gz"
                   COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/data/changelog"
                           "${quilla_changelog}"
                   COMMAND "${GZIP}" -9nf "${quilla_changelog}"
                   DEPENDS "${PROJECT_SOURCE_DIR}/data/changelog" VERBATIM)
add_custom_target(changelog ALL DEPENDS "${quilla_changelog}.gz")
install(FILES "${quilla_changelog}.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quilla")
