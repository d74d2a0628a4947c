# Link settings of the browser build (included from tools/ when building
# with Emscripten).
set(web_dir "${CMAKE_CURRENT_LIST_DIR}")

# The program as a page: quilla.html (our own page, shell.html), quilla.js,
# quilla.wasm. The game and the fonts come in quilla.data, which
# scripts/web/build.sh packs with its loader quilla.data.js; the page loads
# that first.
function(quilla_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
  target_link_options(${target} PRIVATE
    --shell-file "${web_dir}/shell.html"
    --pre-js "${web_dir}/pre.js"
    -sENVIRONMENT=web
    -sMINIFY_HTML=0
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','FS_createPath','FS_createDataFile','FS_createPreloadedFile','addRunDependency','removeRunDependency']"
    # SDL's audio resumes the page's audio context on the first input, and
    # calls its callback through the table.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-funcs.json")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web_dir}/shell.html" "${web_dir}/pre.js")
endfunction()

# The headless runner under Node, on the machine's own files, with the
# environment's font folder (QUILLA_FONT_FOLDER).
function(quilla_web_node target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/node")
  target_link_options(${target} PRIVATE
    --pre-js "${web_dir}/node-pre.js"
    -sENVIRONMENT=node
    -sNODERAWFS=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=1)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web_dir}/node-pre.js")
endfunction()
