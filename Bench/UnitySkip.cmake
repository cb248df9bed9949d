# The benchmark files compiled alone rather than in unity batches. A benchmark file keeps its helpers
# in a namespace named after the file (`namespace bench_text` in bench_text.cpp), so that its names
# do not meet those of the other files of its batch; a file that cannot is listed here.
set(GVD_BENCH_UNITY_SKIP
)
foreach(src ${GVD_BENCH_UNITY_SKIP})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Bench/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
