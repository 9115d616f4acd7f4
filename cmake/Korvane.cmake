# korvane_library(<target> [DEPS <targets or libs>...])
# Builds every .cpp of the calling folder into one static library. Includes are
# written from the repository root: #include "engine/core/GameObject.h".
function(korvane_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# korvane_link_character_rescan(<target>)
# The locomotion objects name the leg implants' types (the hover reads the worn implant's
# numbers), which the equipment library after them on a link line defines, and the body
# animation's objects name the character controller's type, which the player library defines
# (the sanitizer's type checks do; the camera library stands between them); without
# optimisation a program that pulls them in must scan them again. Every program that may
# link the character calls this.
function(korvane_link_character_rescan target)
  if(TARGET korvane_character_locomotion AND TARGET korvane_character_equipment AND
     TARGET korvane_character_animation AND TARGET korvane_character_camera AND
     TARGET korvane_character_player)
    target_link_libraries(${target} PRIVATE
      "$<LINK_GROUP:RESCAN,korvane_character_locomotion,korvane_character_equipment,korvane_character_animation,korvane_character_camera,korvane_character_player>")
  elseif(TARGET korvane_character_locomotion AND TARGET korvane_character_equipment)
    target_link_libraries(${target} PRIVATE
      "$<LINK_GROUP:RESCAN,korvane_character_locomotion,korvane_character_equipment>")
  endif()
endfunction()

# korvane_tests(<label> [DEPS ...])
# One test program per folder of tests/, labelled after the folder with dots
# (tests/engine/core -> engine.core).
function(korvane_tests label)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  string(REPLACE "." "_" exe "test_${label}")
  if(NOT srcs)
    message(STATUS "tests/${label}: no test sources yet")
    return()
  endif()
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE test_support ${A_DEPS} GTest::gtest GTest::gtest_main)
  korvane_link_character_rescan(${exe})
  gtest_discover_tests(${exe}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()
