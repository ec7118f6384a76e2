#!/usr/bin/env bash
# Installs what is missing, builds and starts the control panel.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$HLC_ROOT"
hlc_install_packages
hlc_build
exec "$HLC_BUILD/bin/CPL_HLC20" "$@"
