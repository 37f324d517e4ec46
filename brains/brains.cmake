# Our own brains: the engine they share, the real opponent in both protocols and the test brains.
# They use the standard library only and nothing of the organiser's code.
set(BRAINS_DIR ${CMAKE_CURRENT_LIST_DIR})

file(GLOB BRAIN_ENGINE_SOURCES CONFIGURE_DEPENDS ${BRAINS_DIR}/engine/*.cpp)
add_library(korvane_brain_engine STATIC ${BRAIN_ENGINE_SOURCES})
# The table of line classes is computed while compiling, which takes more steps than GCC allows by
# default; a brain started for every game then does not build it at each start.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${BRAINS_DIR}/engine/line_table.cpp PROPERTIES COMPILE_OPTIONS -fconstexpr-ops-limit=1000000000)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set_source_files_properties(${BRAINS_DIR}/engine/line_table.cpp PROPERTIES COMPILE_OPTIONS -fconstexpr-steps=1000000000)
endif()
target_include_directories(korvane_brain_engine PUBLIC ${BRAINS_DIR})

add_executable(pbrain-korvane ${BRAINS_DIR}/korvane_main.cpp)
add_executable(korvane-filebrain ${BRAINS_DIR}/filebrain_main.cpp)
add_executable(pbrain-test ${BRAINS_DIR}/test_brains/pipe_test_main.cpp
  ${BRAINS_DIR}/test_brains/pipe_test_brains.cpp ${BRAINS_DIR}/test_brains/test_environment.cpp)
add_executable(filetest ${BRAINS_DIR}/test_brains/file_test_main.cpp
  ${BRAINS_DIR}/test_brains/test_environment.cpp)

set(BRAIN_TARGETS korvane_brain_engine pbrain-korvane korvane-filebrain pbrain-test filetest)
set_target_properties(${BRAIN_TARGETS} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
# The search reaches its fixed depth well inside its time budget only when optimised, and a move
# that depends on how far a slow build got would make games unrepeatable; so the brains are
# optimised in every build type.
foreach(target ${BRAIN_TARGETS})
  target_compile_options(${target} PRIVATE -O2)
endforeach()
foreach(brain pbrain-korvane korvane-filebrain pbrain-test filetest)
  target_link_libraries(${brain} PRIVATE korvane_brain_engine)
  # Linked statically, as brains are often shipped: a brain started for every game then loads
  # no libraries, a few milliseconds of every start. A sanitizer needs its shared runtime.
  if(NOT KORVANE_SANITIZE)
    target_link_options(${brain} PRIVATE -static)
  endif()
endforeach()

# One test brain program plays many parts: the name it is started under picks the part.
set(PIPE_TEST_BEHAVIOURS instant slow memgrow hang crash refuse-start garbage suggest chatty crlf cr lf
  split longline memhog occupied nomove random flood message-flood strict
  memhog-start memhog-child stderr daemon hang-start norestart restart-crash)
set(FILE_TEST_BEHAVIOURS instant hang noanswer bad message memhog daemon)

function(add_brain_aliases target)
  set(links)
  foreach(behaviour ${ARGN})
    list(APPEND links ${target}-${behaviour})
  endforeach()
  set(commands)
  set(byproducts)
  foreach(link ${links})
    list(APPEND commands COMMAND ln -sf ${target} ${link})
    list(APPEND byproducts ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${link})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${commands}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    BYPRODUCTS ${byproducts}
    COMMENT "Linking the names of ${target}"
    VERBATIM)
endfunction()

add_brain_aliases(pbrain-test ${PIPE_TEST_BEHAVIOURS})
add_brain_aliases(filetest ${FILE_TEST_BEHAVIOURS})

# Everything a test of the organiser needs to find in the bin folder.
add_custom_target(all_brains)
add_dependencies(all_brains pbrain-korvane korvane-filebrain pbrain-test filetest)
