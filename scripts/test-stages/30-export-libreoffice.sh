#!/usr/bin/env bash
# Exported workbooks read back by LibreOffice Calc, a reader of its own:
# installs libreoffice-calc-nogui when it is missing (about 90 MB) and runs
# the LibreOffice reader test. HLC_SKIP_LIBREOFFICE=1 skips the stage.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

if [ "${HLC_SKIP_LIBREOFFICE:-0}" = 1 ]; then
    echo "== LibreOffice stage skipped (HLC_SKIP_LIBREOFFICE=1)"
    exit 0
fi
if ! command -v libreoffice > /dev/null; then
    echo "== installing libreoffice-calc-nogui for the LibreOffice reader"
    if ! { hlc_sudo apt-get update -qq &&
           hlc_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
               libreoffice-calc-nogui; }; then
        echo "== LibreOffice stage skipped: libreoffice-calc-nogui could not be installed"
        exit 0
    fi
fi
(cd "$HLC_BUILD" && ctest --output-on-failure -R 'LibreOfficeReadback' --timeout 600)
