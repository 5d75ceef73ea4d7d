# The checking builds: each lives in its own build folder, next to the plain one.
#
# ORVY_SANITIZE: every target of the project with AddressSanitizer and
#   UndefinedBehaviorSanitizer (g++ or clang), so the test programs run under
#   them (scripts/sanitize.sh). Undefined behaviour stops the program like a
#   memory error does, so a test cannot pass over it.
# ORVY_FUZZ: the fuzz targets under fuzz/ (clang and libFuzzer); the product
#   code they link is built with the same sanitizers and with coverage for the
#   fuzzer (scripts/fuzz.sh).
option(ORVY_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
option(ORVY_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)

if(ORVY_SANITIZE OR ORVY_FUZZ)
  set(ORVY_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_compile_options(${ORVY_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  # The tests may ask which build they run in (the memory figures of a few
  # are meaningless under ASan's quarantine).
  add_compile_definitions(ORVY_SANITIZED_BUILD)
endif()

if(ORVY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVY_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage for the fuzzer in every library the targets link; the fuzzer's
  # own main is linked only into the targets (fuzz/CMakeLists.txt).
  # clang 14 cannot emit the function-type check's prologue data together with
  # the coverage tables in split coroutine bodies ("Cannot represent a
  # difference across sections"), so that one check is left out here.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()
