# The search over a list with several reader threads against one. Also built on its own under
# ThreadSanitizer (KORVANEX_TSAN), which needs only the core layers.
add_executable(threaded_search_tests ${CMAKE_CURRENT_LIST_DIR}/threaded_search_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
target_include_directories(threaded_search_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(threaded_search_tests PRIVATE korvanex_catalogue GTest::gtest_main
    korvanex_build_options)
