#!/usr/bin/env bash
# Serves the playground page that scripts/build-web.sh built (build-web/site, or $CORVANE_WEB_SITE) on
# 127.0.0.1, on the port given (default 8080; 0 takes a free one), with the headers the page needs: without
# Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy a page may not share memory with its Worker,
# which is how the interpreter waits for keys. Prints "Serving http://127.0.0.1:PORT/" once it listens.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
SITE=${CORVANE_WEB_SITE:-build-web/site}
PORT=${1:-8080}
if [ ! -f "$SITE/index.html" ]; then
    echo "serve-web.sh: no page in $SITE: run scripts/build-web.sh first" >&2
    exit 1
fi
exec python3 -c '
import functools, http.server, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".map": "application/json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])),
                                         functools.partial(Handler, directory=sys.argv[1]))
print(f"Serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$SITE" "$PORT"
