#!/usr/bin/python3
"""Drives a mail client started with --marionette: builds the summary of every local folder
(each folder's database is opened, which parses its mbox file and writes the ".msf" file),
waits until each is written, and asks the client to quit normally.
Usage: open-folders.py PORT MAIL_FOLDER [SECONDS]"""
import json
import os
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


# Asks every local folder to update itself, which parses a folder's mbox file and writes its
# summary when it has none.
UPDATE = """
const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
for (const folder of MailServices.accounts.localFoldersServer.rootFolder.descendants) {
  folder.updateFolder(null);
}
return "";
"""

# The number of messages of each folder whose summary is ready, committed to its file.
REPORT = """
const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
const out = [];
for (const folder of MailServices.accounts.localFoldersServer.rootFolder.descendants) {
  try {
    const db = folder.msgDatabase;
    db.commit(Ci.nsMsgDBCommitType.kLargeCommit);
    out.push(folder.filePath.path + ":" + db.dBFolderInfo.numMessages);
  } catch (e) {
    out.push(folder.filePath.path + ":pending");
  }
}
return out.join("\\n");
"""

port = int(sys.argv[1])
mail = sys.argv[2]
deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 120)
while True:
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        break
    except OSError:
        if time.time() > deadline:
            sys.exit("open-folders.py: no client on port %d" % port)
        time.sleep(0.5)
receive(sock)
send(sock, 1, "WebDriver:NewSession", {})
send(sock, 2, "Marionette:SetContext", {"value": "chrome"})


def switch_to_window(message_id):
    """The window of the session may be replaced while the client starts: take a live one."""
    handles = send(sock, message_id, "WebDriver:GetWindowHandles", {})[3]
    if isinstance(handles, dict):
        handles = handles.get("value", [])
    for handle in handles or []:
        send(sock, message_id + 1, "WebDriver:SwitchToWindow", {"handle": handle})
        return


switch_to_window(3)
send(sock, 5, "WebDriver:ExecuteScript", {"script": UPDATE, "args": []})
message_id = 6
while True:
    reply = send(sock, message_id, "WebDriver:ExecuteScript", {"script": REPORT, "args": []})
    message_id += 1
    text = reply[3].get("value", "") if isinstance(reply[3], dict) else ""
    print(text, file=sys.stderr)
    if text and "pending" not in text:
        break
    if time.time() > deadline:
        sys.exit("open-folders.py: the summaries were not written")
    time.sleep(1)
send(sock, message_id, "Marionette:Quit", {"flags": ["eAttemptQuit"]})
