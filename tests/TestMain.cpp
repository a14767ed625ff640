// Entry of every test program: the source and build folders and the offscreen platform are
// known even when a test program is started by hand, outside CTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT, 0);
    setenv("STATION_BINARY_DIR", STATION_BINARY_DIR_DEFAULT, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
