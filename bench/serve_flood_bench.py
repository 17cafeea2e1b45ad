"""Memory of `nimbradock serve` under a flood of commands: one page sends COUNT commands, each
padded to PADDING bytes, without reading a reply, then reads every reply. Prints serve's resident
memory before, its peak (VmHWM), the bytes sent, and the peak's growth as a share of those bytes.
A benchmark: it reports, it does not fail on a figure. Linux only (reads /proc).

Usage: python3 bench/serve_flood_bench.py PROGRAM SCENARIO [COUNT] [PADDING]
       (PROGRAM: build/linux/src/main/nimbradock, SCENARIO: scenarios/demo.json)
"""
import base64
import json
import os
import re
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "shell"))
from websocket_frames import masked_text_frame  # noqa: E402


def memory_kib(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s for process %d" % (field, pid))


def open_channel(port, key):
    connection = socket.create_connection(("127.0.0.1", port), timeout=120)
    head = ("GET /channel?key=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nOrigin: http://127.0.0.1:%d\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: %s\r\n\r\n"
            % (key, port, port, base64.b64encode(os.urandom(16)).decode()))
    connection.sendall(head.encode())
    received = b""
    while b"\r\n\r\n" not in received:
        chunk = connection.recv(4096)
        if not chunk:
            raise RuntimeError("serve closed the channel request")
        received += chunk
    if not received.startswith(b"HTTP/1.1 101 "):
        raise RuntimeError("the channel was refused: %r" % received[:80])
    return connection, received[received.find(b"\r\n\r\n") + 4:]


def count_replies(connection, buffered, wanted):
    """Reads frames until `wanted` replies have come (events are skipped)."""
    replies = 0
    buffer = buffered
    while replies < wanted:
        while True:
            if len(buffer) >= 2:
                size, start = buffer[1] & 0x7F, 2
                if size == 126 and len(buffer) >= 4:
                    size, start = struct.unpack(">H", buffer[2:4])[0], 4
                elif size == 127 and len(buffer) >= 10:
                    size, start = struct.unpack(">Q", buffer[2:10])[0], 10
                if size < 126 or start > 2:
                    if len(buffer) >= start + size:
                        break
            chunk = connection.recv(1 << 20)
            if not chunk:
                raise RuntimeError("serve closed the channel after %d replies" % replies)
            buffer += chunk
        opcode, payload = buffer[0] & 0x0F, buffer[start:start + size]
        buffer = buffer[start + size:]
        if opcode == 1 and "resolve" in json.loads(payload):
            replies += 1
    return replies


def main():
    program, scenario = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    padding = int(sys.argv[4]) if len(sys.argv) > 4 else 100_000
    serve = subprocess.Popen([program, "serve", "--desktop", "sim:" + scenario], stdout=subprocess.PIPE,
                             stderr=open(os.environ.get("SERVE_LOG", os.devnull), "w"), text=True)
    try:
        found = re.search(r":(\d+)/\?key=([0-9a-f]{32})", serve.stdout.readline())
        port, key = int(found.group(1)), found.group(2)
        connection, buffered = open_channel(port, key)
        time.sleep(0.5)
        before = memory_kib(serve.pid, "VmRSS")

        pad = "p" * padding
        frames = [masked_text_frame(json.dumps({"id": i, "cmd": "get_windows",
                                                "args": {"includeThumbnails": True, "pad": pad}}))
                  for i in range(count)]
        sent = sum(len(f) for f in frames)
        started = time.monotonic()
        sender = threading.Thread(target=lambda: [connection.sendall(f) for f in frames])
        sender.start()
        # The page reads nothing for a while: whatever serve takes in meanwhile, it holds.
        time.sleep(3)
        replies = count_replies(connection, buffered, count)
        sender.join()
        elapsed = time.monotonic() - started
        peak = memory_kib(serve.pid, "VmHWM")
        connection.close()
    finally:
        serve.terminate()
        serve.wait(timeout=30)

    print("serve flood: %d commands of %d bytes, %.1f MB sent, %d replies in %.1f s"
          % (count, padding, sent / 1e6, replies, elapsed))
    print("  resident before: %.1f MB, peak: %.1f MB, growth: %.1f MB (%.2f of the bytes sent)"
          % (before / 1024, peak / 1024, (peak - before) / 1024, (peak - before) * 1024 / sent))


if __name__ == "__main__":
    main()
