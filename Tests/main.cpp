#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Sounds play on OpenAL Soft's null back end unless the environment names another.
    setenv("ALSOFT_DRIVERS", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
