# The engine files compiled alone rather than in their folder's unity batches: each declares a
# file-local name (a constant, a helper, a routine table) that another file of its batch declares
# too. Some extension kinds' folders are compiled file by file (GVD_KIND_FOLDERS_ALONE): their kinds
# name their own conditions, actions, expressions or helpers alike (`Action`, `ACT_...`, `readI32`)
# in files of their own. The other kinds' folders compile in batches like the rest of the engine.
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
set(GVD_KIND_FOLDERS_ALONE Boards Boxes GameService Layers Motion Utility)
foreach(folder ${GVD_KIND_FOLDERS_ALONE})
  file(GLOB GVD_KIND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/Extensions/${folder}/*.cpp)
  set_source_files_properties(${GVD_KIND_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
