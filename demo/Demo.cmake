# The demo game's generator: the asset code in demo/ is compiled into the
# quilla-demo tool only (never into the engine libraries), and the scripts in
# demo/scripts/ are embedded as text, so the tool needs no source tree to run
# and a changed script rebuilds it.
if(NOT TARGET quilla-demo)
  return()
endif()

file(GLOB demo_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/demo/*.cpp")
file(GLOB demo_scripts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/demo/scripts/*.sc")
list(SORT demo_scripts)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${demo_scripts})

set(demo_entries "")
foreach(script IN LISTS demo_scripts)
  get_filename_component(script_name "${script}" NAME)
  file(READ "${script}" script_text)
  string(APPEND demo_entries "    {\"${script_name}\", R\"QDEMO_SC(${script_text})QDEMO_SC\"},\n")
endforeach()
set(demo_generated "${PROJECT_BINARY_DIR}/generated/DemoScripts.cpp")
file(WRITE "${demo_generated}.in"
  "// Generated from demo/scripts/*.sc by demo/Demo.cmake; do not edit.\n"
  "#include \"demo/EmbeddedScripts.h\"\n\n"
  "namespace quilla::demo {\n\n"
  "const EmbeddedScript kEmbeddedScripts[] = {\n${demo_entries}};\n\n"
  "const std::size_t kEmbeddedScriptCount = sizeof(kEmbeddedScripts) / sizeof(kEmbeddedScripts[0]);\n\n"
  "} // namespace quilla::demo\n")
# Copied only when the text changed, so an unchanged script rebuilds nothing.
configure_file("${demo_generated}.in" "${demo_generated}" COPYONLY)

target_sources(quilla-demo PRIVATE ${demo_sources} "${demo_generated}")
target_include_directories(quilla-demo PRIVATE "${PROJECT_SOURCE_DIR}")
