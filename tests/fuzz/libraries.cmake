# The fuzz build: everything compiled with coverage instrumentation and the sanitizers, so
# that libFuzzer sees the edges of our decoders and of the libraries under them. libpng,
# libjpeg-turbo and giflib are Debian's sources built the same way by
# tools/build_fuzz_libraries.sh into TITLEFLY_FUZZ_LIBRARIES; zlib stays the system's.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TITLEFLY_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
set(TITLEFLY_FUZZ_LIBRARIES "" CACHE PATH "Folder given to tools/build_fuzz_libraries.sh")
set(fuzz_prefix ${TITLEFLY_FUZZ_LIBRARIES}/install)
if(NOT EXISTS ${fuzz_prefix}/.built)
  message(FATAL_ERROR "Run tools/build_fuzz_libraries.sh <folder> first and give -DTITLEFLY_FUZZ_LIBRARIES=<folder>")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

find_package(ZLIB REQUIRED)
add_library(titlefly_fuzz_picture_libraries INTERFACE)
target_include_directories(titlefly_fuzz_picture_libraries SYSTEM BEFORE INTERFACE ${fuzz_prefix}/include)
target_link_libraries(titlefly_fuzz_picture_libraries INTERFACE
  ${fuzz_prefix}/lib/libpng16.a ${fuzz_prefix}/lib/libjpeg.a ${fuzz_prefix}/lib/libgif.a ZLIB::ZLIB m)
set(TITLEFLY_PICTURE_LIBRARIES titlefly_fuzz_picture_libraries)
