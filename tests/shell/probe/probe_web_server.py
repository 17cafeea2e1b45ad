"""The GUI test's web server: the probe's popups over https (with a certificate made for the
run) and its foreign page over plain http, both on 127.0.0.1, every request logged.

Usage: probe_web_server.py FOLDER CERT KEY PORTS_FILE LOG_FILE
Writes "HTTPS_PORT HTTP_PORT" to PORTS_FILE once both listen; serves until killed.
"""
import http.server
import os
import ssl
import sys
import threading

folder, cert, key, ports_file, log_file = sys.argv[1:6]
log_lock = threading.Lock()

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def log_message(self, format, *args):
        with log_lock, open(log_file, "a", encoding="utf-8") as log:
            log.write("%s %s\n" % (self.server.scheme, self.requestline))

def server(scheme):
    made = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    made.scheme = scheme
    if scheme == "https":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        made.socket = context.wrap_socket(made.socket, server_side=True)
    return made


secure = server("https")
plain = server("http")
threading.Thread(target=plain.serve_forever, daemon=True).start()
with open(ports_file + ".part", "w", encoding="utf-8") as ports:
    ports.write("%d %d\n" % (secure.server_address[1], plain.server_address[1]))
os.replace(ports_file + ".part", ports_file)
secure.serve_forever()
