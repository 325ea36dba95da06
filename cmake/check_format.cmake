# Checks that every C++ file of the tree is in the house style (.clang-format): src, tools,
# tests and bench alike. The planted fixtures under tests/data are left as they are.
#
#   cmake -DROOT=<source tree> -DCLANG_FORMAT=<clang-format> -P cmake/check_format.cmake
cmake_minimum_required(VERSION 3.21)
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/tools/*.cpp"
     "${ROOT}/tools/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
list(FILTER sources EXCLUDE REGEX "^tests/data/")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${complaints}\nFormat with: clang-format -i $(git ls-files '*.cpp' '*.h')")
endif()
