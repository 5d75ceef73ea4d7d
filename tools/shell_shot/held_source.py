#!/usr/bin/env python3
"""Serves a model source folder on 127.0.0.1 and holds one file after its first
bytes, so that a download from it stays visibly under way (for screenshots of
the download page). Stops with SIGTERM or Ctrl+C."""
import argparse
import functools
import http.server
import os
import threading


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("root", help="the source folder (index.json, model/<id>/...)")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--hold", required=True, help="path of the file to hold, e.g. /model/x/y.png")
    parser.add_argument("--bytes", type=int, default=30000, help="bytes sent before holding")
    args = parser.parse_args()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            if self.path != args.hold:
                return super().do_GET()
            path = self.translate_path(self.path)
            size = os.path.getsize(path)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            with open(path, "rb") as held:
                self.wfile.write(held.read(min(args.bytes, size)))
            self.wfile.flush()
            # The rest never comes; the client sees a transfer that is under way.
            threading.Event().wait()

        def log_message(self, *_):
            pass

    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
