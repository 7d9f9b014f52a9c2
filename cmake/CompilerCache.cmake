# VELMORA_CCACHE: every compile through ccache, in its default place (CCACHE_DIR where set), so
# that a second checkout or a fresh build folder (make's, the sanitizer builds, CI's clone)
# takes the objects another build made. Paths are hashed relative to the source tree and the
# build folder is left out of the hash (CCACHE_NOHASHDIR), so checkouts in other folders share
# them; the debug information of an object taken from the cache then names the build folder
# it was first compiled in. Off for packagers' builds, which the Makefile does not configure.
option(VELMORA_CCACHE "Compile through ccache where it is installed" OFF)
if(VELMORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELMORA_CCACHE_PROGRAM ccache)
  if(VELMORA_CCACHE_PROGRAM)
    set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${VELMORA_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
