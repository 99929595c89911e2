"""Handlers for aiosmtpd that the mail tests start as their mail server.

Each takes one argument, a folder. Every message accepted is written there as
message-NNN.eml (the DATA content exactly as received) and message-NNN.env
(the envelope: the MAIL FROM address, then one RCPT TO address a line).
"""
import asyncio
import os


class Capture:
    def __init__(self, folder):
        self.folder = folder

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error(cls.__name__ + " takes the output folder")
        return cls(args[0])

    def _next_name(self):
        taken = [n for n in os.listdir(self.folder) if n.endswith(".eml")]
        return os.path.join(self.folder, "message-%03d" % len(taken))

    def _store(self, envelope):
        base = self._next_name()
        with open(base + ".env", "w", encoding="utf-8") as f:
            f.write(envelope.mail_from + "\n")
            for rcpt in envelope.rcpt_tos:
                f.write(rcpt + "\n")
        # The .eml appears last and whole, so a test that sees it can read it.
        with open(base + ".part", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".part", base + ".eml")

    async def handle_DATA(self, server, session, envelope):
        self._store(envelope)
        return "250 Message accepted for delivery"


class RefuseRecipients(Capture):
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        return "550 5.1.1 No mailbox here by that name"


class RefuseSenders(Capture):
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        return "553 5.7.1 Sender address rejected"


class HoldData(Capture):
    """Keeps the client waiting at the end of DATA until the file 'release' exists."""

    async def handle_DATA(self, server, session, envelope):
        release = os.path.join(self.folder, "release")
        while not os.path.exists(release):
            await asyncio.sleep(0.02)
        self._store(envelope)
        return "250 Message accepted for delivery"


class DropInData(Capture):
    """Hangs up on the client once the message has come in, without answering it."""

    async def handle_DATA(self, server, session, envelope):
        server.transport.abort()
        return "250 never sent"
