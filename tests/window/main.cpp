// The window tests' entry: the Qt application must exist before any window does.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The build lists the tests (gtest_discover_tests), which needs no application; starting one
  // there would only have Qt complain about the build's environment.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // CTest sets the offscreen platform; a run by hand gets it too.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
