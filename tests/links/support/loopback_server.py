#!/usr/bin/env python3
"""An HTTP server on loopback addresses only, for the link check's tests and benchmark.

It listens on one port on 127.0.0.1 .. 127.0.0.N (--hosts N) and prints the port on its first
line of output. With --tls-cert and --tls-key it also answers HTTPS on 127.0.0.1, on the port it
prints on its second line. Every answer waits --delay milliseconds first. It counts, per local address,
and in all, the connections open at once and the requests answered at once; the requests per
method and path; the User-Agent and Host texts. GET /_stats returns them.

Paths:
  /ok, anything else    200
  /status/CODE          that status
  /moved/CODE/PATH      CODE (a redirect) to /PATH
  /no-head              405 for HEAD, 200 for GET
  /loop                 301 to /loop
  /sleep/MS/...         200 after MS milliseconds more
  /silent               never answers
  /reset                closes the connection with a reset
  /close/...            200, and the connection closed after it
  /huge-header          200 with a header of 1 MB
  /huge-location        301 to a Location of 1 MB
  /redirect/CODE/WHERE  CODE (a redirect) to the Location WHERE, percent-decoded, as it is
  /not-http             a reply that is not HTTP
  /http09               a body with no status line (HTTP/0.9)
  /bad-status           a status line without a number
"""
import argparse
import http.server
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
open_now = {}
open_most = {}
busy_now = {}
busy_most = {}
requests = {}
agents = set()
host_headers = set()


# Replies written as they are, the connection closed after them.
RAW_REPLIES = {
    "/not-http": b"SSH-2.0-OpenSSH_9.2p1\r\n",
    "/http09": b"<html>a page from before HTTP/1.0</html>\n",
    "/bad-status": b"HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n",
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    delay = 0.0

    def setup(self):
        super().setup()
        self.local = self.connection.getsockname()[0]
        with lock:
            for key in (self.local, "all"):
                open_now[key] = open_now.get(key, 0) + 1
                open_most[key] = max(open_most.get(key, 0), open_now[key])

    def finish(self):
        with lock:
            open_now[self.local] -= 1
            open_now["all"] -= 1
        try:
            super().finish()
        except OSError:
            pass

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        # The request stops counting as busy before its reply leaves: once the client has the
        # reply it may send its next request, and that must never find this one still counted.
        self.leave_busy()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def respond(self):
        path = self.path
        if path == "/_stats":
            with lock:
                lines = ["open %s %d" % item for item in sorted(open_most.items())]
                lines += ["busy %s %d" % item for item in sorted(busy_most.items())]
                lines += ["request %s %s %d" % (m, p, n) for (m, p), n in sorted(requests.items())]
                lines += ["agent %s" % agent for agent in sorted(agents)]
                lines += ["host %s" % host for host in sorted(host_headers)]
            self.answer(200, ("\n".join(lines) + "\n").encode())
            return
        with lock:
            key = (self.command, path)
            requests[key] = requests.get(key, 0) + 1
            agents.add(self.headers.get("User-Agent", ""))
            host_headers.add(self.headers.get("Host", ""))
            for key in (self.local, "all"):
                busy_now[key] = busy_now.get(key, 0) + 1
                busy_most[key] = max(busy_most.get(key, 0), busy_now[key])
            self.busy = True
        try:
            self.answer_request(path)
        finally:
            self.leave_busy()

    def leave_busy(self):
        with lock:
            if not getattr(self, "busy", False):
                return
            self.busy = False
            for key in (self.local, "all"):
                busy_now[key] -= 1

    def answer_request(self, path):
        if self.delay:
            time.sleep(self.delay)
        if path == "/silent":
            time.sleep(3600)
        elif path.startswith("/sleep/"):
            time.sleep(int(path.split("/")[2]) / 1000.0)
            self.answer(200, b"a slow page\n")
        elif path == "/reset":
            self.leave_busy()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            self.connection.close()
        elif path.startswith("/close/"):
            self.answer(200, b"", [("Connection", "close")])
        elif path == "/huge-header":
            self.answer(200, b"", [("X-Filler", "a" * (1 << 20))])
        elif path == "/huge-location":
            self.answer(301, b"", [("Location", "/" + "a" * (1 << 20))])
        elif path.startswith("/redirect/"):
            _, _, code, where = path.split("/", 3)
            # Byte for byte: the header goes out in Latin-1, one character a byte.
            location = urllib.parse.unquote_to_bytes(where).decode("latin-1")
            self.answer(int(code), b"", [("Location", location)])
        elif path in RAW_REPLIES:
            self.close_connection = True
            self.leave_busy()
            self.wfile.write(RAW_REPLIES[path])
        elif path.startswith("/status/"):
            self.answer(int(path.split("/")[2]), b"error page\n")
        elif path.startswith("/moved/"):
            _, _, code, target = path.split("/", 3)
            self.answer(int(code), b"see elsewhere\n", [("Location", "/" + target)])
        elif path == "/loop":
            self.answer(301, b"", [("Location", "/loop")])
        elif path == "/no-head" and self.command == "HEAD":
            self.answer(405, b"", [("Allow", "GET")])
        else:
            self.answer(200, b"a working page\n" * 100)

    do_GET = respond
    do_HEAD = respond


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 256

    def handle_error(self, request, client_address):
        # A client that gives up on an answer (a header too big for it) is no fault of ours.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)

    def server_bind(self):
        # HTTPServer would look its address up by name (a reverse DNS query that can leave the
        # machine); the plain bind sets what the handlers need.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hosts", type=int, default=1)
    parser.add_argument("--delay", type=float, default=0.0, help="milliseconds")
    parser.add_argument("--forever", action="store_true", help="run until killed")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    options = parser.parse_args()
    Handler.delay = options.delay / 1000.0

    servers = [Server(("127.0.0.1", 0), Handler)]
    port = servers[0].server_address[1]
    for i in range(2, options.hosts + 1):
        servers.append(Server(("127.0.0.%d" % i, port), Handler))
    print(port, flush=True)
    if options.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls_cert, options.tls_key)
        secure = Server(("127.0.0.1", 0), Handler)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        servers.append(secure)
        print(secure.server_address[1], flush=True)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    if options.forever:
        threading.Event().wait()
    # Runs until its standard input closes, so it never outlives whoever started it.
    sys.stdin.read()


if __name__ == "__main__":
    main()
