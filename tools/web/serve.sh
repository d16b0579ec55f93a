#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Serves the web edition's site on 127.0.0.1:PORT until Ctrl+C, as any static
# host would. A port that is taken, or that cannot be opened, says so in one
# line with the option that picks another (status 1); a PORT that is not a
# port number, status 2.
# usage: tools/web/serve.sh PORT SITE_DIR
set -euo pipefail
port=$1
site=$2
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
  echo "./build.sh web: '$port' is not a port number (1 to 65535)" >&2
  exit 2
fi
[ -f "$site/index.html" ] || { echo "./build.sh web: no site in $site" >&2; exit 1; }
exec python3 - "$((10#$port))" "$site" <<'PYTHON'
import errno
import functools
import http.server
import sys

port, site = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
handler.func.extensions_map.update({'.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json'})
try:
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
except OSError as e:
    other = port + 1 if port < 65535 else 8086
    what = 'is taken' if e.errno == errno.EADDRINUSE else 'cannot be opened (' + e.strerror + ')'
    print(f'./build.sh web: port {port} on 127.0.0.1 {what}. '
          f'Pick another with ./build.sh web PORT, e.g. ./build.sh web {other}', file=sys.stderr)
    sys.exit(1)
print(f'Open http://127.0.0.1:{port}/ to read the magazine; Ctrl+C stops the server.', flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
