# The engine files compiled alone rather than in their folder's unity batches: each declares a
# file-local name (a constant, a helper, a routine table) that another file of its batch declares
# too. A new file that meets such a name in its batch is renamed or added here.
set(GVD_ENGINE_UNITY_SKIP
  Events/CCommonConditions.cpp
  Events/CCommonExpressions.cpp
  Events/CEventSelection.cpp
  Events/CPlayersRoutines.cpp
  Events/CSoundRoutines.cpp
  Events/CSystemConditions.cpp
  Events/CSystemRoutines.cpp
  Extensions/Layers/CRunDeadReckoning.cpp
  Extensions/Layers/CRunLayer.cpp
  Extensions/Motion/CRunEasing.cpp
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
