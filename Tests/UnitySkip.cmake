# The test files compiled alone rather than in their folder's unity batches. A test file keeps its
# helpers, and any `using namespace` it needs, in a namespace named after the file
# (`namespace mask_test` in MaskTest.cpp) rather than an unnamed one or file scope, so that its names
# neither meet nor change those of the other files of its batch; a file that cannot is listed here.
set(GVD_TEST_UNITY_SKIP
  Support/CaseBlindVolume.cpp  # the FUSE headers' macros stay out of the other files
)
foreach(f ${GVD_TEST_UNITY_SKIP})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Tests/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
