# The browser page: rungs.js and rungs.wasm from src/web/ and the game's libraries, rungs.data
# with the level content and the interface font, index.html, and a gzip copy of each for the
# server (web/serve.mjs) to hand to browsers that take it.
set(page ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${page})

# The font, cut down to the scripts the interface can write (Latin-1, punctuation, arrows and
# the symbols), which is a tenth of its size; the whole font when fonttools is missing.
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(packed ${CMAKE_BINARY_DIR}/packed)
find_program(PYFTSUBSET pyftsubset)
if(PYFTSUBSET)
  add_custom_command(OUTPUT ${packed}/font/DejaVuSans.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packed}/font
    COMMAND ${PYFTSUBSET} ${font} --output-file=${packed}/font/DejaVuSans.ttf
            --unicodes=U+0020-007E,U+00A0-017F,U+2000-206F,U+2190-21FF,U+2500-26FF --layout-features=kern
            --no-hinting --desubroutinize
    DEPENDS ${font} VERBATIM)
else()
  message(WARNING "pyftsubset (Debian's fonttools) is missing: the page carries the whole font")
  add_custom_command(OUTPUT ${packed}/font/DejaVuSans.ttf
    COMMAND ${CMAKE_COMMAND} -E copy ${font} ${packed}/font/DejaVuSans.ttf DEPENDS ${font} VERBATIM)
endif()
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/content/*.json)

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/web/*.cpp)
list(FILTER web_sources EXCLUDE REGEX "StbLibraries\\.cpp$")
add_executable(rungs_web ${web_sources} ${packed}/font/DejaVuSans.ttf)
target_include_directories(rungs_web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(rungs_web PRIVATE rungs_bot rungs_render rungs_backends)
set_target_properties(rungs_web PROPERTIES OUTPUT_NAME rungs SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page})
target_link_options(rungs_web PRIVATE
  -O3
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_rungs_web_start,_rungs_web_save,_rungs_web_status,_rungs_web_coach,_rungs_web_step_quantile
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -lidbfs.js
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/PixelRatio.js"
  "SHELL:--post-js ${CMAKE_CURRENT_SOURCE_DIR}/web/AudioSpace.js"
  -sMINIFY_HTML=0
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${packed}/font/DejaVuSans.ttf@${font}"
  "SHELL:--exclude-file ${CMAKE_CURRENT_SOURCE_DIR}/content/README.md")
set_property(TARGET rungs_web APPEND PROPERTY LINK_DEPENDS ${content_files} ${packed}/font/DejaVuSans.ttf
  ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/web/PixelRatio.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/AudioSpace.js)

add_custom_command(TARGET rungs_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${page}/index.html
  COMMAND gzip -9 -k -f -n ${page}/rungs.js ${page}/rungs.wasm ${page}/rungs.data ${page}/index.html
  VERBATIM)
