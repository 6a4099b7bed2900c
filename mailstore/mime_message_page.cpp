// The reading view's page of a decoded message: escaping, links and the page around the
// message's own document.
#include "mailstore/mime_message.h"
#include "mailstore/mime_message_utf8.h"

#include <glib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace tess {

namespace {

bool StartsNoCase(const std::string& text, std::size_t at, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= at + n && g_ascii_strncasecmp(text.c_str() + at, prefix, n) == 0;
}

std::string HumanSize(std::size_t bytes)
{
    char buffer[32];
    if (bytes < 1024)
        std::snprintf(buffer, sizeof buffer, "%zu bytes", bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f KB", bytes / 1024.0);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f MB", bytes / (1024.0 * 1024.0));
    return buffer;
}

// "cid:" references of the HTML point into this message through the reading view's own scheme.
std::string WithPictureLinks(const std::string& html, const std::string& base)
{
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (std::size_t at = 0; at + 4 <= html.size(); ++at) {
        if (!StartsNoCase(html, at, "cid:"))
            continue;
        const char before = at > 0 ? html[at - 1] : ' ';
        if (before != '"' && before != '\'' && before != '=' && before != '(')
            continue;
        out.append(html, from, at - from);
        out += base + "?cid=";
        from = at + 4;
        at += 3;
    }
    out.append(html, from, std::string::npos);
    return out;
}

}  // namespace

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\0': out += "\xEF\xBF\xBD"; break;
        default: out += c;
        }
    }
    return out;
}

std::string LinkifiedText(const std::string& text)
{
    std::string out;
    std::size_t from = 0;
    std::size_t at = 0;
    auto isEnd = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '"' || c == '\'' ||
               static_cast<unsigned char>(c) < 0x20;
    };
    while (at < text.size()) {
        const bool web = StartsNoCase(text, at, "http://") || StartsNoCase(text, at, "https://");
        const bool www = StartsNoCase(text, at, "www.") && (at == 0 || isEnd(text[at - 1]) || text[at - 1] == '(');
        if (!web && !www) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isEnd(text[end]))
            ++end;
        // Sentence punctuation after an address is not part of it.
        while (end > at && std::strchr(".,;:!?)]", text[end - 1]))
            --end;
        const std::string address = text.substr(at, end - at);
        if (address.size() <= (web ? 8u : 4u)) {
            at = end + 1;
            continue;
        }
        out += EscapeHtml(text.substr(from, at - from));
        const std::string href = www ? "http://" + address : address;
        out += "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(address) + "</a>";
        from = at = end;
    }
    out += EscapeHtml(text.substr(from));
    return out;
}

std::string ReadingPage(const DecodedMessage& message, const std::string& messageText, const ReadingPageOptions& options)
{
    const std::string remote = options.remoteAllowed ? " * data:" : "";
    // Nothing runs, and nothing is fetched from outside the message unless the user asked.
    const auto policyMeta = [&](const char* frames) {
        return "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
               "object-src 'none'; base-uri 'none'; form-action 'none'; frame-src " + std::string(frames) +
               "; img-src tessmail: data:" + remote + "; style-src 'unsafe-inline' tessmail:" + remote +
               "; font-src tessmail:" + remote + "; media-src tessmail:" + remote + "\">\n";
    };

    // The message's own document: it goes into a sandboxed frame of its own below the suite's
    // header, so its style sheet reaches nothing of the header and nothing it draws (fixed or
    // absolute blocks, negative margins) leaves the frame's box.
    std::string body;
    body.reserve(messageText.size() + 1024);
    body += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n" + policyMeta("'none'");
    body += "<style>.tess-text{white-space:pre-wrap;overflow-wrap:anywhere;font:14px monospace}</style>\n";
    body += "</head><body>\n";
    if (!message.parsed) {
        body += "<div class=\"tess-text\">" +
                EscapeHtml(ValidUtf8(messageText.data(), static_cast<gssize>(messageText.size()))) + "</div>\n";
    } else {
        if (message.body.empty())
            body += "<div class=\"tess-text\"></div>\n";
        for (const MimeBodyPiece& piece : message.body) {
            if (piece.html)
                body += "<div class=\"tess-html\">" +
                        WithPictureLinks(WithoutOpeningMarker(piece.text), options.base) + "</div>\n";
            else
                body += "<div class=\"tess-text\">" + LinkifiedText(piece.text) + "</div>\n";
        }
    }
    body += "</body></html>\n";

    std::string page;
    page.reserve(body.size() + body.size() / 4 + 4096);
    // The message's frame inherits this policy as well. Its links would navigate it, which the
    // top document's policy must let through to the view: the view refuses every such navigation
    // and follows the link itself after its checks.
    page += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n" + policyMeta("*");
    page += "<title>" + EscapeHtml(message.parsed ? message.subject : std::string()) + "</title>\n";
    // The header keeps its natural height (at most half the view, then it scrolls); the message's
    // frame takes the rest and scrolls on its own.
    page += "<style>html,body{height:100%;margin:0;padding:0;overflow:hidden}"
            "body{display:flex;flex-direction:column}"
            "#tess-head{flex:none;max-height:50%;overflow:auto;font:13px sans-serif;background:#eef0f6;color:#000;"
            "border-bottom:1px solid #99a;padding:6px 10px}#tess-head th{text-align:right;padding-right:8px;"
            "vertical-align:top}#tess-head a{color:#1a3a9a}"
            ".tess-bar{background:#fff6c8;border:1px solid #cb5;padding:3px 6px;margin-top:4px}"
            "#tess-body{flex:1 1 auto;min-height:0;width:100%;border:0;display:block;background:#fff}</style>\n";
    page += "</head><body>\n<div id=\"tess-head\">";
    if (!message.parsed) {
        page += "<p>This message could not be decoded; it is shown as it was received.</p>";
    } else {
        page += "<table>";
        const std::pair<const char*, const std::string*> rows[] = {
            {"From", &message.from}, {"To", &message.to},           {"Cc", &message.cc},
            {"Date", &message.date}, {"Subject", &message.subject},
        };
        for (const auto& [label, value] : rows) {
            if (value->empty() && std::strcmp(label, "From") != 0 && std::strcmp(label, "Subject") != 0)
                continue;
            page += "<tr><th>" + std::string(label) + ":</th><td>" + EscapeHtml(*value) + "</td></tr>";
        }
        page += "</table>\n";
        bool listed = false;
        for (std::size_t i = 0; i < message.attachments.size(); ++i) {
            const MimeAttachment& a = message.attachments[i];
            if (a.inlinePicture)
                continue;
            if (!listed)
                page += "<div class=\"tess-attachments\">Attachments:<ul>";
            listed = true;
            page += "<li>" + EscapeHtml(a.name) + " (" + EscapeHtml(a.type) + ", " + HumanSize(a.size) +
                    ") <a href=\"" + EscapeHtml(options.base) + "?save=" + std::to_string(i) + "\">Save</a></li>";
        }
        if (listed)
            page += "</ul></div>\n";
        bool html = false;
        for (const MimeBodyPiece& piece : message.body)
            html = html || piece.html;
        page += "<div><a href=\"" + EscapeHtml(options.base) + "?raw\">Show raw message</a></div>\n";
        if (html && !options.remoteAllowed) {
            page += "<div class=\"tess-bar\">Remote pictures in this message are blocked. <a href=\"" +
                    EscapeHtml(options.base) + "?remote\">Show remote pictures</a>";
            if (!options.sender.empty())
                page += " <a href=\"" + EscapeHtml(options.base) + "?remote&amp;always\">Always show remote pictures from " +
                        EscapeHtml(options.sender) + "</a>";
            page += "</div>\n";
        }
    }
    page += "</div>\n";
    // No scripts (the sandbox allows none), no forms, no navigating the view itself; the same
    // origin only so that the frame's pictures come from the message as the header's would.
    // Links meant for a new window reach the view, which follows them as its own.
    page += "<iframe id=\"tess-body\" title=\"Message\" sandbox=\"allow-same-origin allow-popups\" srcdoc=\"";
    page += EscapeHtml(body);
    page += "\"></iframe>\n</body></html>\n";
    return page;
}

}  // namespace tess
