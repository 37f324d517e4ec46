# Windows test brains, built with the mingw-w64 cross compiler and run through wine by the tests.
# Without the cross compiler they are not built, and the tests that need them say so and skip.
find_program(KORVANE_MINGW_CC x86_64-w64-mingw32-gcc)

set(WINDOWS_BRAIN_DIR ${BRAINS_DIR}/windows)
set(WINDOWS_BRAIN_ENGINE ${WINDOWS_BRAIN_DIR}/win_engine.c ${WINDOWS_BRAIN_DIR}/win_engine.h)

if(KORVANE_MINGW_CC)
  set(windows_brains)
  foreach(pair "pbrain-win.exe:pipe_brain.c" "filewin.exe:file_brain.c")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 exe)
    list(GET pair 1 main)
    set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${exe})
    # Static, so that the brain needs no DLL beyond what every Windows has.
    add_custom_command(OUTPUT ${output}
      COMMAND ${KORVANE_MINGW_CC} -O2 -std=c11 -Wall -static -o ${output}
        ${WINDOWS_BRAIN_DIR}/${main} ${WINDOWS_BRAIN_DIR}/win_engine.c
      DEPENDS ${WINDOWS_BRAIN_DIR}/${main} ${WINDOWS_BRAIN_ENGINE}
      COMMENT "Cross-compiling the Windows test brain ${exe}"
      VERBATIM)
    list(APPEND windows_brains ${output})
  endforeach()
  add_custom_target(windows_brains ALL DEPENDS ${windows_brains})
else()
  message(STATUS "x86_64-w64-mingw32-gcc not found: the Windows test brains are not built")
  add_custom_target(windows_brains)
endif()
