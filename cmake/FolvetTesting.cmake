# folvet_add_test(<name> DIR <folder under tests/> LIBS <libraries...> [QT]
#                 [LOCK <resource> <test pattern>])
#
# Builds every *.cpp in the folder into one GoogleTest executable and registers
# each test case with CTest. QT marks suites that create widgets or Qt GUI objects:
# CTest then runs them on Qt's offscreen platform. LOCK: the test cases that match the
# GoogleTest pattern share something that only one may use at a time (a printer queue
# they reconfigure); CTest never runs two of them at once, also under -j. A folder
# without sources adds nothing, so suites can appear one by one.
function(folvet_add_test name)
  cmake_parse_arguments(ARG "QT" "DIR" "LIBS;LOCK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}"
                                             "${CMAKE_SOURCE_DIR}/tests/support")
  target_compile_definitions(${name} PRIVATE
    FOLVET_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FOLVET_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(env "")
  if(ARG_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # Tests never see the real user's registry or settings unless they set their own.
  list(APPEND env "REGISTRY_HOME=${CMAKE_BINARY_DIR}/test-registry-unused")
  set(unlocked "")
  if(ARG_LOCK)
    list(GET ARG_LOCK 0 resource)
    list(GET ARG_LOCK 1 pattern)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${pattern}"
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 RESOURCE_LOCK "${resource}")
    set(unlocked TEST_FILTER "-${pattern}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${unlocked}
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
