# zq_add_library(name SOURCES... LINKS ...)
#   One static library per folder; sources are globbed from the folder so a
#   new class needs no edit here.
function(zq_add_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
  if(ARG_LINKS)
    if(srcs)
      target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    else()
      target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
  endif()
endfunction()

# zq_add_qtest(name SOURCES a.cpp b.cpp LINKS libs... [LABELS l...] [SERVER_COPY])
#   A Qt Test executable registered with CTest. GUI tests run offscreen.
#   SERVER_COPY: a window test whose installation (tests/support/TestInstall.h)
#   also goes on the PostgreSQL test server: the copy <name>_pg (label
#   engines) runs it with ZQ_TEST_ENGINE=postgres and is skipped when no
#   server is given (ZQ_TEST_PG_SERVER unset).
#   Demonstration businesses made by a test end on ZQ_TEST_DEMO_DATE instead of
#   today, so that their figures do not change from day to day.
set(ZQ_TEST_DEMO_DATE 2026-03-31)
# The command before a test that runs on PostgreSQL (label engines): with a
# pool of servers (scripts/pg-cluster.sh start DIR N) it takes a free one for
# the test's lifetime, so these tests run side by side (ctest -j N).
set(ZQ_ON_PG_SERVER sh ${CMAKE_SOURCE_DIR}/tests/support/pg-server.sh)
function(zq_add_qtest name)
  cmake_parse_arguments(ARG "SERVER_COPY" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LINKS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZQ_DIST_DIR="${ZQ_DIST_DIR}")
  # A test on PostgreSQL gets a server of its own (tests/support/pg-server.sh).
  if("engines" IN_LIST ARG_LABELS)
    add_test(NAME ${name} COMMAND ${ZQ_ON_PG_SERVER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZQ_DIST_DIR=${ZQ_DIST_DIR};ZQ_DEMO_DATE=${ZQ_TEST_DEMO_DATE}"
                                          TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SERVER_COPY)
    add_test(NAME ${name}_pg COMMAND ${ZQ_ON_PG_SERVER} --skip-without-server $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_pg PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZQ_DIST_DIR=${ZQ_DIST_DIR};ZQ_DEMO_DATE=${ZQ_TEST_DEMO_DATE};ZQ_TEST_ENGINE=postgres"
      SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS engines)
  endif()
endfunction()

