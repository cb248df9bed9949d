# The benchmark files compiled alone rather than in unity batches: each declares a file-local name
# (a constant, a helper) that another file of its batch declares too.
set(GVD_BENCH_UNITY_SKIP
  bench_create.cpp
  bench_ext_layers.cpp
  bench_ext_motion.cpp
  bench_ext_motioncontrol.cpp
  bench_ext_movers.cpp
  bench_extensions.cpp
  bench_movement_kinds.cpp
  bench_sprites.cpp
  bench_text.cpp
)
foreach(src ${GVD_BENCH_UNITY_SKIP})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Bench/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
