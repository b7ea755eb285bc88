# Two stand-ins for the vendor's FFT library, each in a folder that the loader searches only when told to.
foreach(kind complete incomplete)
    add_library(vendor_fft_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/stand_in.cpp)
    target_include_directories(vendor_fft_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vendor_fft_${kind} PRIVATE vexo::liquid)
    # One unique symbol of the standard library's would keep the loader from ever unloading it.
    target_compile_options(vendor_fft_${kind} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    set_target_properties(vendor_fft_${kind} PROPERTIES
        OUTPUT_NAME mkl
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/vendor_fft/${kind})
endforeach()
target_compile_definitions(vendor_fft_incomplete PRIVATE STAND_IN_INCOMPLETE)

# vexo_test_with_vendor_fft(<complete|incomplete> <program> <filter>) runs the program's tests that match a
# GoogleTest filter once more, with that stand-in on the loader's search path.
function(vexo_test_with_vendor_fft kind program filter)
    set(name ${program}.with_${kind}_vendor_fft)
    add_dependencies(${program} vendor_fft_${kind})
    add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:vendor_fft_${kind}>;VEXO_TEST_VENDOR_FFT=${kind}"
        FAIL_REGULAR_EXPRESSION "Running 0 tests"
        TIMEOUT 300)
endfunction()
