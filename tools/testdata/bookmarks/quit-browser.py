#!/usr/bin/python3
"""Asks a browser started with --marionette to quit normally (so that it runs its shutdown
work, such as exporting favorites). Usage: quit-browser.py PORT [SECONDS TO WAIT FOR IT]"""
import json
import socket
import sys
import time


def receive(sock):
    length = b""
    while not length.endswith(b":"):
        length += sock.recv(1)
    size = int(length[:-1])
    data = b""
    while len(data) < size:
        data += sock.recv(size - len(data))
    return json.loads(data)


def send(sock, message_id, name, params):
    body = json.dumps([0, message_id, name, params]).encode()
    sock.sendall(str(len(body)).encode() + b":" + body)
    return receive(sock)


port = int(sys.argv[1])
deadline = time.time() + (float(sys.argv[2]) if len(sys.argv) > 2 else 60)
while True:
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        break
    except OSError:
        if time.time() > deadline:
            sys.exit("quit-browser.py: no browser on port %d" % port)
        time.sleep(0.5)
receive(sock)
send(sock, 1, "WebDriver:NewSession", {})
time.sleep(5)
send(sock, 2, "Marionette:Quit", {"flags": ["eAttemptQuit"]})
