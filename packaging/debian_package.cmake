# The Debian packages, built by `cpack -G DEB` in the build folder: "titlefly" (the Runtime
# component) and "titlefly-dev" (Development). dpkg-shlibdeps finds the shared libraries the
# programs link; the OpenGL libraries are opened at run time, so they, and the fonts the title
# asks for, are named by hand.
set(CPACK_PACKAGE_NAME titlefly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "titlefly maintainers <maintainers@users.noreply.c-seed-1eb48d33.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME titlefly)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
  "libgl1, libglu1-mesa, libegl1, fonts-liberation2, fonts-comic-neue, fonts-dejavu-core, fonts-dejavu-extra")
# The first line of a description is its synopsis; CPack indents the rest. CPack would put the
# project's description before each, unless the summary is its own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "self-running 3D title animation on an OpenGL 1.1 scene engine
titlefly opens a maximized window in which four pieces of extruded 3D
text fly in and assemble a title above a textured floor; the camera
swings around the big letter and the program ends by itself.

The package also holds titlefly-record, which plays the animation
off-screen into pictures, and titlefly-gallery, which draws a scene
description to a PNG picture.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME titlefly-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static libraries link these at the user's link; the headers include the GL headers.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libpng-dev, libjpeg62-turbo-dev, libgif-dev, libfreetype-dev, libfontconfig-dev, libharfbuzz-dev, libfribidi-dev, libunibreak-dev, libpolyclipping-dev, libx11-dev, libxrandr-dev, libgl-dev, libglu1-mesa-dev, libegl-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "3D scene engine of titlefly as a C++ library
The retained-mode scene engine of titlefly, drawing through OpenGL 1.1,
with its headers, static libraries, a CMake package (find_package
titlefly, target titlefly::engine) and a pkg-config file
(titlefly-engine).")

# Every Debian package carries its copyright and changelog.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${TITLEFLY_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog > ${changelog}
  DEPENDS debian/changelog)
add_custom_target(titlefly_debian_changelog ALL DEPENDS ${changelog})
foreach(component Runtime Development)
  if(component STREQUAL "Runtime")
    set(package titlefly)
  else()
    set(package titlefly-dev)
  endif()
  install(FILES debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component})
endforeach()

include(CPack)
