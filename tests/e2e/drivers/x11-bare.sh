# shellcheck shell=bash
# The end-to-end driver for X11 without a window manager: x11.sh's Xvfb alone, where the
# program places and moves its window itself and nothing gives out the focus.
X11_WINDOW_MANAGER=none
# shellcheck source=tests/e2e/drivers/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11.sh"
# Its window system and what this kind of session offers, which the checks ask (base.sh: has);
# both read by CMake too.
E2E_WINDOW_SYSTEM=x11
E2E_CAPABILITIES=""
