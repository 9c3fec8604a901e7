#!/usr/bin/python3
"""An XMPP client for tests, driven by JSON lines on standard input and telling what it receives as
JSON lines on standard output. It plays the web service's chat account, lobby hosts and members
against a local prosody.

Commands:  {"op": "join", "room": "<room jid>", "nick": "<nickname>"}
           {"op": "groupchat", "room": "<room jid>", "body": "<text>"}
           {"op": "chat", "to": "<jid>", "body": "<text>"}
           {"op": "message", "to": "<jid>", "body": "<text>"}      (a message of type normal)
           Each message may carry a delay stamp of the sender's own making: "delay": "<ISO 8601>",
           and "delay_from": "<jid>" as the entity it claims delayed it.
           {"op": "quit"}
Events:    {"event": "ready"}, {"event": "joined", "room": ...},
           {"event": "groupchat", "room": ..., "nick": ..., "body": ...},
           {"event": "chat", "from": ..., "body": ...}, {"event": "failed", "reason": ...}
"""
import argparse
import asyncio
import json
import logging
import os
import sys

import slixmpp


def emit(**event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


class Peer(slixmpp.ClientXMPP):
    def __init__(self, jid, password):
        super().__init__(jid, password)
        self.register_plugin("xep_0030")
        self.register_plugin("xep_0045")
        self.register_plugin("xep_0203")
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("failed_auth", lambda _: emit(event="failed", reason="auth"))
        self.add_event_handler("groupchat_message", self.on_groupchat)
        self.add_event_handler("message", self.on_message)
        self.pending = b""

    async def on_start(self, _):
        self.send_presence()
        await self.get_roster()
        asyncio.get_event_loop().add_reader(sys.stdin.fileno(), self.on_command)
        emit(event="ready")

    def on_groupchat(self, msg):
        if msg["mucnick"] and msg["type"] == "groupchat":
            emit(event="groupchat", room=str(msg["from"].bare), nick=msg["mucnick"], body=msg["body"])

    def on_message(self, msg):
        if msg["type"] in ("chat", "normal"):
            emit(event="chat", **{"from": str(msg["from"]), "body": msg["body"]})

    def on_command(self):
        # Every whole line that has arrived (a read may bring several, or part of one).
        chunk = os.read(sys.stdin.fileno(), 65536)
        if not chunk:
            asyncio.get_event_loop().remove_reader(sys.stdin.fileno())
            self.disconnect()
            return
        self.pending += chunk
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            self.run(line.decode("utf-8"))

    def run(self, line):
        try:
            command = json.loads(line)
        except ValueError:
            emit(event="failed", reason="bad command")
            return
        op = command.get("op")
        if op == "join":
            asyncio.ensure_future(self.join(command["room"], command["nick"]))
        elif op in ("groupchat", "chat", "message"):
            kind = {"groupchat": "groupchat", "chat": "chat", "message": "normal"}[op]
            msg = self.make_message(mto=command.get("room") or command["to"], mbody=command["body"], mtype=kind)
            if command.get("delay"):
                msg["delay"]["stamp"] = command["delay"]
                if command.get("delay_from"):
                    msg["delay"]["from"] = command["delay_from"]
            msg.send()
        elif op == "quit":
            self.disconnect()

    async def join(self, room, nick):
        await self.plugin["xep_0045"].join_muc_wait(room, nick, maxstanzas=0)
        emit(event="joined", room=room)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jid", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ca", required=True)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR)
    peer = Peer(args.jid, args.password)
    peer.ca_certs = args.ca
    peer.add_event_handler("disconnected", lambda _: asyncio.get_event_loop().stop())
    peer.connect(address=(args.host, args.port))
    asyncio.get_event_loop().run_forever()


if __name__ == "__main__":
    main()
