#!/bin/sh
# Writes the pictures of the textured look (a dialog of each widget kind)
# into build/screens/: the screenshot test run with YLIB_SCREENS_DIR.
#   tools/screens.sh [build folder, default build/test]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
ninja -C "$build" gui_widgets_tests
mkdir -p "$root/build/screens"
YLIB_SCREENS_DIR="$root/build/screens" "$build/tests/gui/widgets/gui_widgets_tests" \
  --gtest_filter='TexturedScreensTest.*'
echo "pictures in $root/build/screens"
