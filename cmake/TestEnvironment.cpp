// Linked into every test program: tells the tests where the sources and the built programs are,
// unless the caller's environment already says so.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("KIV_SOURCE_DIR", KIV_TEST_SOURCE_DIR, 0);
    setenv("KIV_BIN_DIR", KIV_TEST_BIN_DIR, 0);
    setenv("KIV_SCREEN_DIR", KIV_TEST_SCREEN_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
} const testEnvironment;
}  // namespace
