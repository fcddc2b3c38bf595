# SPDX-License-Identifier: BSD-3-Clause
# The test Wine of a build from Linux without Wine: it fails, and the Windows suite with it.
message(FATAL_ERROR "Wine is missing: the Windows tests of a build from Linux run under Wine. "
    "Install Debian's wine (apt-get install wine) and configure the build again.")
