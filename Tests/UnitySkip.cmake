# The test files compiled alone rather than in their folder's unity batches: each declares, at file
# scope or through a fixture's namespace it brings in, a name that another file of its folder
# declares too. A new test file that meets such a name in its batch is renamed or added here.
set(GVD_TEST_UNITY_SKIP
  Display/MaskTest.cpp
  Display/RendererTest.cpp
  Display/SpriteDrawTest.cpp
  Display/SpriteListTest.cpp
  Events/CreateRoutinesTest.cpp
  Events/EventEngineTest.cpp
  Events/EventEvalTest.cpp
  Events/EventSelectionActionTest.cpp
  Events/EventSelectionTest.cpp
  Events/EventTriggerTest.cpp
  Events/KeyboardRoutinesTest.cpp
  Events/ObjectSelectionTest.cpp
  Events/SoundRoutinesTest.cpp
  Events/SystemConditionTest.cpp
  Events/SystemExpressionTest.cpp
  Events/TextCounterRoutineTest.cpp
  Extensions/Logic/ForEachTest.cpp
  Extensions/Logic/IIFTest.cpp
  Extensions/Logic/JxRandomTest.cpp
  Extensions/Logic/MTRandomTest.cpp
  Extensions/Logic/StringTokenizerTest.cpp
  Extensions/Motion/InAndOutControllerTest.cpp
  Extensions/Motion/JxDirectTest.cpp
  Extensions/Motion/MovementControllerTest.cpp
  Movements/MovementGameTest.cpp
  Movements/PathMovementTest.cpp
  Movements/PinballMovementTest.cpp
  Movements/PlatformMovementTest.cpp
  Movements/SpaceshipMovementTest.cpp
  Objects/AnimationPlayerTest.cpp
  Objects/ObjectServicesTest.cpp
  Objects/ObjectTableTest.cpp
  Player/DemoLayersTest.cpp
  Player/DemoTextObjectsTest.cpp
  Player/JoystickWiringTest.cpp
  Player/PackerActivesTest.cpp
  Player/PackerEventsTest.cpp
  Player/PackerExtensionsTest.cpp
  Player/PackerMovementsTest.cpp
  Player/PackerObjectEventsTest.cpp
  Run/PlayfieldObjectsTest.cpp
  Run/PlayfieldTest.cpp
)
foreach(f ${GVD_TEST_UNITY_SKIP})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Tests/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
