# The engine files compiled alone rather than in their folder's unity batches: each declares a
# file-local name (a constant, a helper, a routine table) that another file of its batch declares
# too. The extension kinds' folders are compiled file by file: each kind names its own conditions,
# actions and expressions alike (`Action`, `ACT_...`) in a file of its own.
set(GVD_ENGINE_UNITY_SKIP
  Events/CCommonConditions.cpp
  Events/CCommonExpressions.cpp
  Events/CEventSelection.cpp
  Events/CPlayersRoutines.cpp
  Events/CSoundRoutines.cpp
  Events/CSystemConditions.cpp
  Events/CSystemRoutines.cpp
  Movements/CMovePath.cpp
  Movements/CMovePlatform.cpp
  Movements/CRunMvtExtension.cpp
  Run/CRunFrameBackground.cpp
  Run/CRunObjects.cpp
  Run/CRunPlayfield.cpp
)
foreach(src ${GVD_ENGINE_UNITY_SKIP})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Classes/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
file(GLOB_RECURSE GVD_KIND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/Extensions/*/*.cpp)
set_source_files_properties(${GVD_KIND_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
