# The Windows packages, made from Corvanel.exe:
#   --target msi       Corvanel-<version>-x64.msi (x86 for the 32-bit build), with Debian's wixl
#   --target portable  Corvanel-<version>-win64.zip (win32): a folder of that name
#                      holding the program and a short text
# Their version, publisher and site are the cache values the program's
# version information is made from, and the program's file version is the
# one it carries.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(CORVANEL_MSI_ARCH x64)
  set(CORVANEL_PORTABLE_WIDTH 64)
else()
  set(CORVANEL_MSI_ARCH x86)
  set(CORVANEL_PORTABLE_WIDTH 32)
endif()

find_program(CORVANEL_WIXL wixl DOC "Debian's wixl, which builds the MSI")
find_program(CORVANEL_MSIBUILD msibuild DOC "Debian's msibuild (msitools), which fills in what wixl leaves out")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_directory_property(CORVANEL_ICON DIRECTORY ${PROJECT_SOURCE_DIR}/app/win32 DEFINITION CORVANEL_ICON)
get_directory_property(CORVANEL_FILE_VERSION_DOTS DIRECTORY ${PROJECT_SOURCE_DIR}/app/win32
  DEFINITION CORVANEL_FILE_VERSION_DOTS)

# The version after `version` at the patch level: an MSI compares three fields.
function(corvanel_next_version version out)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${version}")
  if(NOT matched)
    message(FATAL_ERROR "corvanel_next_version: ${version}: expected MAJOR.MINOR.PATCH")
  endif()
  math(EXPR patch "${CMAKE_MATCH_3} + 1")
  set(${out} "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${patch}" PARENT_SCOPE)
endfunction()

# corvanel_msi(<target> <version> <output>): the package of Corvanel.exe as
# version <version>, written to <output> by the target, which is built with
# ALL when ALL is given.
function(corvanel_msi target version output)
  if(NOT CORVANEL_WIXL OR NOT CORVANEL_MSIBUILD)
    add_custom_target(${target}
      COMMAND ${CMAKE_COMMAND} -E echo "${target}: wixl or msibuild is missing: install Debian's wixl and msitools (bash tools/deps.sh test)"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
    return()
  endif()
  corvanel_next_version(${version} next)
  set(wxs ${PROJECT_SOURCE_DIR}/app/win32/corvanel.wxs)
  # wixl finds its sources only by paths relative to where it runs.
  file(RELATIVE_PATH icon ${CMAKE_BINARY_DIR} ${CORVANEL_ICON})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CORVANEL_WIXL} -a ${CORVANEL_MSI_ARCH} -D Arch=${CORVANEL_MSI_ARCH}
      -D Version=${version} -D NextVersion=${next}
      -D Manufacturer=${CORVANEL_PUBLISHER} -D Site=${CORVANEL_SITE_ADDRESS}
      -D Program=$<PATH:RELATIVE_PATH,$<TARGET_FILE:Corvanel>,${CMAKE_BINARY_DIR}> -D Icon=${icon}
      -o ${output}.tmp ${wxs}
    # wixl writes no file version: without one Windows Installer takes the
    # program for a data file when it repairs or replaces it.
    COMMAND ${CORVANEL_MSIBUILD} ${output}.tmp
      -q "UPDATE File SET Version = '${CORVANEL_FILE_VERSION_DOTS}' WHERE File = 'CorvanelExe'"
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp ${output}
    COMMAND ${CMAKE_COMMAND} -DFILE=${output} -P ${PROJECT_SOURCE_DIR}/cmake/print_size.cmake
    DEPENDS Corvanel ${wxs} ${CORVANEL_ICON} ${PROJECT_SOURCE_DIR}/cmake/print_size.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Building ${output}"
    VERBATIM)
  add_custom_target(${target} ${ARGN} DEPENDS ${output})
endfunction()

corvanel_msi(msi ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/Corvanel-${PROJECT_VERSION}-${CORVANEL_MSI_ARCH}.msi)
# The same package a patch level newer, which the Wine tests upgrade to.
corvanel_next_version(${PROJECT_VERSION} next_version)
corvanel_msi(corvanel-next-msi ${next_version}
  ${CMAKE_BINARY_DIR}/tests/win32/Corvanel-${next_version}-${CORVANEL_MSI_ARCH}.msi ALL)

set(portable_text ${CMAKE_BINARY_DIR}/package/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/app/win32/portable.txt.in ${portable_text} @ONLY NEWLINE_STYLE CRLF)
set(portable_name Corvanel-${PROJECT_VERSION}-win${CORVANEL_PORTABLE_WIDTH})
set(portable_zip ${CMAKE_BINARY_DIR}/${portable_name}.zip)
# The entries carry the release's date, as the Debian changelog does, so the
# same files always give the same zip. They sit in a folder named as the zip,
# so unpacking it where it was downloaded scatters nothing.
add_custom_command(
  OUTPUT ${portable_zip}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/portable_zip.py ${portable_zip} 2026-12-15
    ${portable_name}/Corvanel.exe=$<TARGET_FILE:Corvanel> ${portable_name}/README.txt=${portable_text}
  DEPENDS Corvanel ${portable_text} ${PROJECT_SOURCE_DIR}/cmake/portable_zip.py
  COMMENT "Building ${portable_zip}"
  VERBATIM)
add_custom_target(portable DEPENDS ${portable_zip})
