# Reads a message file with Python's email package (policy default) and prints what a mail program
# would show of it as JSON: subject, sender, recipients, the text parts and the attachments.
import email
import json
import sys
from email import policy

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=policy.default)


def mailboxes(header):
    value = msg[header]
    if value is None:
        return []
    return [a.addr_spec for a in value.addresses]


sender = msg["from"].addresses[0] if msg["from"] is not None else None
out = {
    "subject": str(msg["subject"] or ""),
    "from_name": sender.display_name if sender else "",
    "from_address": sender.addr_spec if sender else "",
    "to": mailboxes("to"),
    "cc": mailboxes("cc"),
    "type": msg.get_content_type(),
    "plain": None,
    "html": None,
    "attachments": [],
    "defects": [str(d) for part in msg.walk() for d in part.defects],
}
for part in msg.walk():
    if part.is_multipart():
        continue
    if part.get_content_disposition() == "attachment":
        out["attachments"].append({
            "name": part.get_filename() or "",
            "type": part.get_content_type(),
            "hex": (part.get_payload(decode=True) or b"").hex(),
        })
    elif part.get_content_type() == "text/plain" and out["plain"] is None:
        out["plain"] = part.get_content()
    elif part.get_content_type() == "text/html" and out["html"] is None:
        out["html"] = part.get_content()
print(json.dumps(out))
