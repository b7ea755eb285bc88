# Language standards, warnings and code generation for everything in the project.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_C_STANDARD 11)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -Wno-missing-field-initializers $<$<BOOL:${VEXO_WERROR}>:-Werror>)

# Values computed here go on the wire, so every processor must round them alike. Nothing reads errno
# after a maths call, and saying so lets square roots vectorise without changing a result.
add_compile_options(-ffp-contract=off -fno-math-errno)

# Records are copied to the host whole. This keeps old stack contents out of their padding.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ftrivial-auto-var-init=zero VEXO_CAN_ZERO_LOCALS)
if(VEXO_CAN_ZERO_LOCALS)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ftrivial-auto-var-init=zero>)
endif()

if(VEXO_SANITIZE)
    add_compile_options(-fsanitize=${VEXO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>) # about fences inside Asio
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${VEXO_SANITIZE})
endif()

if(VEXO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
