// Real-world MIME as it arrives, through the reading view's decoding: a corpus of small messages,
// each with the text the reader must see and the encodings that must not show.
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "mailstore/quoting.h"
#include "platform/textfile.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace tess {
namespace {

// The body of the picture part in InlineCidPicture. PartsComeBackByteForByte checks that the
// decoded bytes begin with the PNG signature.
const char* const kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
// These 52 Base64 characters have no padding and decode to 52 / 4 * 3 = 39 bytes, the size that
// PdfAttachment expects in its attachment line. A change here also needs a new size there and new
// bytes in PartsComeBackByteForByte.
const char* const kPdf = "JVBERi0xLjQKJeLjz9MKMSAwIG9iajw8Pj5lbmRvYmoKJSVFT0YK";

// One message and what must become of it. The shown strings are searched in the whole page, the
// hidden ones only in the message's own document. Both are compared after FrameOf has removed the
// escaping of the srcdoc attribute, so a less-than sign that the reader sees as text is still
// written as an entity here.
struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> shown;   // in the page, as the reader sees it (UTF-8, escaped)
    std::vector<std::string> hidden;  // never in the page
    // Compared whole and in order, so an unexpected attachment fails the test as well as a missing
    // one.
    std::vector<std::string> listed;  // attachments listed, by name
};

// The order matters: PartsComeBackByteForByte takes the picture message by index 3 and the PDF
// message by index 4, so new cases belong at the end.
std::vector<Case> Corpus()
{
    // Some literals are split after a hex escape because the escape would take a following e as
    // one more hex digit. Of alternative parts the HTML one is shown and the plain one left out,
    // even when the HTML sits in a mixed part. Damaged input must still give text: without the
    // last boundary both parts survive, invalid bytes in an unknown charset become replacement
    // characters, and bad Base64 gives what could be decoded.
    return {
        {"AlternativeWithQuotedPrintableHtml",
         "From: Shop <news@shop.example>\r\nTo: ann@example.org\r\nSubject: Offers\r\nMIME-Version: 1.0\r\n"
         "Date: Sun, 13 Dec 2026 19:13:13 +0000\r\n"
         "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlain offers\r\n"
         "--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "<p style=3D\"color:red\">Caf=C3=A9 deals for a very long line that is broken by a soft =\r\n"
         "line break here</p>\r\n--b1--\r\n",
         {"Caf\xC3\xA9 deals", "soft line break here", "Shop &lt;news@shop.example&gt;", "Offers", "2026"},
         {"=3D", "=C3", "--b1", "Content-Transfer-Encoding", "Plain offers"},
         {}},
        {"Base64TextInLatin1",
         "From: x@example.org\r\nSubject: Gruss\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "R3L832UgYXVzIEv2bG4sIFN0cmHfZSA1\r\n",
         {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, Stra\xC3\x9F" "e 5"},
         {"R3L832UgYXVz"},
         {}},
        {"EncodedWordsInUtf8AndLatin1",
         "From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>\r\n"
         "To: =?ISO-8859-1?Q?Ren=E9?= <rene@example.org>\r\n"
         "Subject: =?ISO-8859-1?Q?Caf=E9_au_lait?=\r\n\r\nbody\r\n",
         {"J\xC3\xB6rg M\xC3\xBCller", "Ren\xC3\xA9", "Caf\xC3\xA9 au lait", "body"},
         {"=?UTF-8?", "=?ISO-8859-1?"},
         {}},
        {"InlineCidPicture",
         "From: a@example.org\r\nSubject: Logo\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n"
         "--r\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n<p>See the logo</p><img src=\"cid:logo@x\">\r\n"
         "--r\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             std::string(kPng) + "\r\n--r--\r\n",
         {"See the logo", "src=\"tessmail:+1.htm?cid=logo@x\""},
         {"iVBORw0KGgo", "\"cid:"},
         {}},
        {"PdfAttachment",
         "From: a@example.org\r\nSubject: Report\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\npreamble\r\n"
         "--m\r\nContent-Type: text/plain\r\n\r\nThe report is attached.\r\n"
         "--m\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
         "Content-Disposition: attachment; filename=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             std::string(kPdf) + "\r\n--m--\r\n",
         {"The report is attached.", "report.pdf (application/pdf, 39 bytes)", "href=\"tessmail:+1.htm?save=0\""},
         {"JVBERi0x", "--m", "preamble"},
         {"report.pdf"}},
        {"MixedInsideAlternative",
         "From: a@example.org\r\nSubject: Both\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
         "--a\r\nContent-Type: text/plain\r\n\r\nplain version\r\n"
         "--a\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
         "--m\r\nContent-Type: text/html\r\n\r\n<b>rich version</b>\r\n"
         "--m\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             std::string(kPdf) + "\r\n--m--\r\n--a--\r\n",
         {"<b>rich version</b>", "a.pdf"},
         {"plain version", "--m", "--a"},
         {"a.pdf"}},
        {"ThisSuitesHtmlOfOld",
         "From: Ann <ann@example.org>\r\nSubject: hi\r\nX-Mailer: Tessarine\r\n\r\n\r\n--><p>Hello from us<p>Ann\r\n",
         {"<p>Hello from us<p>Ann"},
         {"--&gt;", "\"tess-html\">-->"},
         {}},
        {"ThisSuitesHtmlWithMime",
         "From: Ann <ann@example.org>\r\nSubject: hi\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/html; charset=utf-8\r\n\r\n<!-- --><p>Hello again</p>\r\n",
         {"<p>Hello again</p>"},
         {"<!-- -->"},
         {}},
        {"PlainOld7Bit",
         "From: Ann Lee <ann@example.org>\r\nSubject: Lunch\r\n\r\nAt noon? 1 < 2 & <b>not bold</b>\r\n"
         "Menu: http://example.org/menu.\r\n",
         {"At noon? 1 &lt; 2 &amp; &lt;b&gt;not bold&lt;/b&gt;",
          "<a href=\"http://example.org/menu\">http://example.org/menu</a>."},
         {"<b>not bold"},
         {}},
        {"MissingClosingBoundary",
         "From: a@example.org\r\nSubject: Cut\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"c\"\r\n\r\n"
         "--c\r\nContent-Type: text/plain\r\n\r\nfirst part survives\r\n"
         "--c\r\nContent-Type: text/plain\r\n\r\nsecond part too\r\n",
         {"first part survives", "second part too"},
         {"--c"},
         {}},
        {"UnknownCharset",
         "From: a@example.org\r\nSubject: Odd\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=x-no-such-charset\r\n\r\nvalid text \xFF\xFE end\r\n",
         {"valid text \xEF\xBF\xBD", "end"},
         {"\xFF"},
         {}},
        {"BadBase64",
         "From: a@example.org\r\nSubject: Bad\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nSGVsbG8gV29ybGQh!!*\x01=\r\n",
         {"Hello World!"},
         {"SGVsbG8"},
         {}},
        {"NoBody", "From: a@example.org\r\nSubject: Only headers\r\n", {"Only headers", "a@example.org"}, {}, {}},
        {"EightBitHeaderBytes",
         "From: J\xC3\xB6rg <j@example.org>\r\nSubject: Gr\xFC\xDF" "e\r\n\r\ntext\r\n",
         {"J\xC3\xB6rg", "Gr\xC3\xBC\xC3\x9F" "e"},
         {"\xFC\xDF"},
         {}},
    };
}

// The message's own document, as the engine reads it from its frame's srcdoc attribute.
std::string FrameOf(const std::string& page)
{
    const std::string open = "srcdoc=\"";
    // A page without a frame gives an empty text, so a test that expects something in the frame
    // fails instead of reading the page around it.
    const std::size_t at = page.find(open);
    if (at == std::string::npos)
        return {};
    // The first plain quote ends the attribute, as it does for a browser; quotes that belong to
    // the document have to be written as entities.
    const std::size_t end = page.find('"', at + open.size());
    // If the closing quote is missing, the count is npos and the rest of the page is taken.
    std::string text = page.substr(at + open.size(), end == std::string::npos ? end : end - at - open.size());
    // The ampersand must come last. A document that shows a less-than sign as text holds &lt;,
    // which the attribute writes as &amp;lt;. With the ampersand first this would turn into &lt;
    // and then into a real less-than sign, one level too far.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                   {"&#39;", "'"}, {"&amp;", "&"}}) {
        // The search goes on behind the replacement, so the same pair cannot act on its own
        // result: &amp;amp; ends as &amp;.
        for (std::size_t i = 0; (i = text.find(from, i)) != std::string::npos; i += to.size())
            text.replace(i, from.size(), to);
    }
    return text;
}

// The reading page with its frame's document in place of the frame: all the reader sees.
std::string Shown(const std::string& page)
{
    // If there is no frame, find returns npos and substr gives the whole page.
    return page.substr(0, page.find("<iframe")) + FrameOf(page);
}

// The page text of the body pieces.
std::string BodyOf(const std::string& page)
{
    return FrameOf(page);
}

TEST(MimeCorpus, ReaderSeesTheTextAndNoEncodings)
{
    for (const Case& c : Corpus()) {
        SCOPED_TRACE(c.name);
        const DecodedMessage message = DecodeMessage(c.text);
        ReadingPageOptions options;
        // The links expected in the corpus, such as tessmail:+1.htm?save=0, begin with this base,
        // so the two must be changed together.
        options.base = "tessmail:+1.htm";
        const std::string framed = ReadingPage(message, c.text, options);
        const std::string page = Shown(framed);
        // Damaged cases such as BadBase64 and MissingClosingBoundary must count as parsed too.
        EXPECT_TRUE(message.parsed);
        // The corpus holds Latin-1 bytes and bytes that are never valid in UTF-8, and none may
        // reach the page unconverted. With a length given, GLib also rejects a NUL byte.
        EXPECT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr));
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(page.find("<th>From:</th>"), std::string::npos) << "the header block is always there";
        for (const std::string& shown : c.shown)
            EXPECT_NE(page.find(shown), std::string::npos) << "missing: " << shown << "\n" << page;
        for (const std::string& hidden : c.hidden)
            EXPECT_EQ(BodyOf(framed).find(hidden), std::string::npos) << "shows: " << hidden << "\n" << page;
        std::vector<std::string> listed;
        // A picture that belongs inside the text is not expected in the list of attachments, so it
        // is left out of the comparison.
        for (const MimeAttachment& a : message.attachments) {
            if (!a.inlinePicture)
                listed.push_back(a.name);
        }
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(MimeCorpus, PartsComeBackByteForByte)
{
    const std::vector<Case> corpus = Corpus();
    const std::string& withPdf = corpus[4].text;
    const DecodedMessage message = DecodeMessage(withPdf);
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].type, "application/pdf");
    // Index 0 is the number that the save=0 link of the page carries. The bytes hold values above
    // 127 and bare LF line ends, which a charset or line end conversion would change.
    EXPECT_EQ(AttachmentBytes(withPdf, 0), std::string("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\n%%EOF\n", 39));
    // The message has one attachment, so index 1 is past the end and gives no value, not an empty
    // string.
    EXPECT_EQ(AttachmentBytes(withPdf, 1), std::nullopt);

    const std::string& withPicture = corpus[3].text;
    std::string type;
    // The picture is asked for without the angle brackets of its Content-ID header, in the form
    // that a cid address uses. The call fills in type.
    const auto png = PictureBytes(withPicture, "logo@x", type);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(type, "image/png");
    // The signature contains both a CR LF and a bare LF, so a match also shows that line ends were
    // not converted.
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(PictureBytes(withPicture, "other@x", type), std::nullopt);
}

TEST(MimeCorpus, UnreadableTextIsShownEscapedWithANote)
{
    // Bytes that are no message at all, with markup and invalid UTF-8 in them.
    for (const std::string& text : {std::string(""), std::string("<script>x</script>\xFF\r\n")}) {
        const DecodedMessage message = DecodeMessage(text);
        ReadingPageOptions options;
        options.base = "tessmail:+1.htm";
        const std::string page = ReadingPage(message, text, options);
        EXPECT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr));
        // Two levels need checking. A live script tag in the frame would stand escaped in the page
        // source and appear only after FrameOf has decoded the attribute.
        EXPECT_EQ(page.find("<script>"), std::string::npos);
        EXPECT_EQ(FrameOf(page).find("<script>"), std::string::npos);
        // The note is required only when decoding reports failure. The test does not fix which of
        // the two texts that is, and the other checks hold either way.
        if (!message.parsed) {
            EXPECT_NE(page.find("could not be decoded"), std::string::npos);
        }
        if (!text.empty()) {
            // The tag is still an entity after the attribute is decoded, so the reader sees its
            // letters and the engine sees no element.
            EXPECT_NE(FrameOf(page).find("&lt;script&gt;x"), std::string::npos);
        }
    }
}

TEST(MimeCorpus, RemotePicturesWaitForTheUser)
{
    const std::string text = "From: a@example.org\r\nSubject: Pic\r\nContent-Type: text/html\r\n\r\n"
                             "<img src=\"http://tracker.example/p.gif\">\r\n";
    ReadingPageOptions options;
    options.base = "tessmail:+1.htm";
    const std::string blocked = ReadingPage(DecodeMessage(text), text, options);
    // The semicolon right after data: ends the list of picture sources, so no web address is among
    // them.
    EXPECT_NE(blocked.find("img-src tessmail: data:;"), std::string::npos);
    EXPECT_NE(blocked.find("href=\"tessmail:+1.htm?remote\">Show remote pictures</a>"), std::string::npos);
    // The same message is rendered again with just this option changed, so each difference between
    // the pages comes from it.
    options.remoteAllowed = true;
    const std::string allowed = ReadingPage(DecodeMessage(text), text, options);
    EXPECT_NE(allowed.find("img-src tessmail: data: * data:"), std::string::npos);
    EXPECT_EQ(allowed.find("Show remote pictures"), std::string::npos);
    // Allowing remote pictures must not loosen the rule on scripts.
    for (const std::string* page : {&blocked, &allowed})
        EXPECT_NE(page->find("script-src 'none'"), std::string::npos);
}

TEST(MimeCorpus, TheMessageStaysInItsFrame)
{
    // Markup meant to close the frame early or to style the header.
    const std::string text = "From: m@evil.example\r\nSubject: Hi\r\nContent-Type: text/html\r\n\r\n"
                             "<style>#tess-head{display:none}</style>\"></iframe><div id=\"tess-head\">fake</div>"
                             "<script>alert(1)</script>\r\n";
    ReadingPageOptions options;
    options.base = "tessmail:+1.htm";
    const std::string page = ReadingPage(DecodeMessage(text), text, options);
    // This is the page's own part, with the real header block. The message carries a rule to hide
    // that block and a fake one to replace it, and neither may arrive here.
    const std::string top = page.substr(0, page.find("<iframe"));
    EXPECT_NE(top.find("<td>m@evil.example</td>"), std::string::npos);
    // Each string must also be found inside the frame. This shows that the message is contained
    // rather than cut: if it were dropped, the first check alone would still pass.
    for (const char* leaked : {"#tess-head{display:none}", "fake", "<script>"}) {
        EXPECT_EQ(top.find(leaked), std::string::npos) << leaked;
        EXPECT_NE(FrameOf(page).find(leaked), std::string::npos) << leaked;
    }
    // One frame, closed where the page closes it, sandboxed without scripts.
    EXPECT_EQ(page.find("<iframe"), page.rfind("<iframe"));
    // The first and the last find agree only when there is a single closing tag. The one in the
    // message would be a second if its brackets were not escaped in the attribute.
    EXPECT_EQ(page.find("</iframe>"), page.rfind("</iframe>"));
    // Only the closing lines of the page may follow the frame, so the place of the tag is counted
    // back from the end.
    EXPECT_EQ(page.find("</iframe>"), page.size() - std::string("</iframe>\n</body></html>\n").size());
    // The closing quote of the sandbox list is part of the match, so adding a further permission
    // such as allow-scripts fails the test.
    EXPECT_NE(page.find("<iframe id=\"tess-body\" title=\"Message\" sandbox=\"allow-same-origin allow-popups\""),
              std::string::npos);
    // This policy stands in the message's own document and denies it any frames of its own.
    EXPECT_NE(FrameOf(page).find("frame-src 'none'"), std::string::npos);
}

TEST(MimeCorpus, StoredFilesGiveBackTheirMessageText)
{
    // Neither text ends in a line break, so exactly the CR LF added by StoredContent must come off
    // again. MessageTextOf gets only the content and has to tell by itself whether the wrapper is
    // there.
    const std::string html = "From: a\r\nSubject: s\r\n\r\n--><p>x</p>";
    const std::string plain = "From: a\r\nSubject: s\r\n\r\nx";
    EXPECT_EQ(MessageTextOf(StoredContent(html, MessageKind::Html)), html);
    EXPECT_EQ(MessageTextOf(StoredContent(plain, MessageKind::Plain)), plain);
}

TEST(MimeCorpus, MailListRowsDecoded)
{
    std::string e21;  // 21 two-byte characters and more
    for (int i = 0; i < 21; ++i)
        e21 += "\xC3\xA9";
    // 21 letters of two bytes make 42 bytes, and the first 40 are 20 whole letters. A cut at 20
    // bytes would leave only 10.
    const std::string e20 = e21.substr(0, 40);
    struct Row {
        std::string head;
        std::string key;
        std::string row;
    };
    // A row is the sender's decoded name, or the address when there is no name, then four dots and
    // the subject, without the leading spaces of a key. The key is used only when the head is
    // empty. In the first row it holds an encoded word cut in the middle, so the head must win;
    // the k in other rows would show up if the key were taken by mistake.
    const std::vector<Row> rows = {
        {"From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>\r\nSubject: =?ISO-8859-1?Q?Caf=E9?=\r\n\r\n",
         " =?UTF-8?B?SsO2cmcgTc.... =?ISO-8859-1?Q?Caf=E9?=", "J\xC3\xB6rg M\xC3\xBCller....Caf\xC3\xA9"},
        // Cut at 20 and 30 characters, not bytes.
        {"From: " + e21 + "XYZ <e@x>\r\nSubject: s\r\n\r\n", "k", e20 + "....s"},
        {"From: ann@example.org\r\nSubject: \r\n\r\n", "k", "ann@example.org...."},
        // No headers to read (a decrypted copy's entry): the key, made readable.
        {"", "DECRYPTED:D1.HTM....", "DECRYPTED:D1.HTM...."},
        {"", "Gr\xFC\xDF" "e....", "Gr\xC3\xBC\xC3\x9F" "e...."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MailListRow(r.head, r.key), r.row) << r.head;
}

TEST(MimeCorpus, MailListRowReadsOnlyTheHeadOfAStoredFile)
{
    char pattern[] = "/tmp/tess-row-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/+1.htm";
    // Headers longer than one read step, then a body far longer than the head ever read.
    std::string text;
    // Each line has 72 or 73 bytes, which puts 7290 bytes in front of the From line.
    for (int i = 0; i < 100; ++i)
        text += "Received: from relay" + std::to_string(i) + ".example.org by mx.example.org; a long trace line\r\n";
    text += "From: =?UTF-8?Q?Ren=C3=A9?= <r@x>\r\nSubject: =?UTF-8?Q?Caf=C3=A9?=\r\n\r\n--><p>" +
            std::string(200000, 'x') + "</p>";
    // Stored as Html, the file starts with the wrapper, so the headers have to be found behind it.
    ASSERT_TRUE(WriteFileAtomic(path, StoredContent(text, MessageKind::Html)));
    EXPECT_EQ(MailListRowOf(path, "key"), "Ren\xC3\xA9....Caf\xC3\xA9");
    // With no file to read, the key is decoded in its place and the row stays readable.
    EXPECT_EQ(MailListRowOf(std::string(pattern) + "/missing.txt", "=?UTF-8?Q?Caf=C3=A9?=...."), "Caf\xC3\xA9....");
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(pattern);
}

TEST(MimeCorpus, ReplyQuotesDecodedText)
{
    const std::string text = "From: =?UTF-8?Q?Ren=C3=A9?= <rene@example.org>\r\nSubject: =?UTF-8?Q?R=C3=A9union?=\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                             "Bonjour =C3=A0 tous, see you at <10> o'clock and a long line that goes on =\r\n"
                             "and on.\r\nSecond line\r\n";
    const DecodedMessage message = DecodeMessage(text);
    const QuotedMessage reply = QuoteReplyDecoded(message, BodyText(message, nullptr));
    // The name is decoded but the address stays beside it, unlike in a mail list row, because a
    // reply needs it.
    EXPECT_EQ(reply.to, "Ren\xC3\xA9 <rene@example.org>");
    EXPECT_EQ(reply.subject, "Re:R\xC3\xA9union");
    // An equals sign at the end of a line is a soft break, so the two raw lines around it form one
    // item. From and Subject are quoted, while the MIME headers and the blank line give no items;
    // QuoteReply, in contrast, quotes each raw line.
    EXPECT_EQ(reply.body,
              "<ul><LI>From: Ren\xC3\xA9 &lt;rene@example.org&gt;\r\n<LI>Subject: R\xC3\xA9union\r\n"
              "<LI>Bonjour \xC3\xA0 tous, see you at &lt;10&gt; o&#39;clock and a long line that goes on and on.\r\n"
              "<LI>Second line\r\n</ul>");
    const QuotedMessage forward = QuoteForwardDecoded(message, BodyText(message, nullptr), "<p>FYI</p>");
    EXPECT_EQ(forward.subject, "R\xC3\xA9union");
    // A backward search from position 0 can match only there, so this tests that the text already
    // written comes first and the list follows it directly.
    EXPECT_EQ(forward.body.rfind("<p>FYI</p><ul><li>From: ", 0), 0u);
}

TEST(MimeCorpus, SearchTextHoldsDecodedHeadersAndBody)
{
    const std::string text = "From: a@example.org\r\nSubject: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?=\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                             "\r\nInvoice=20number 42\r\n";
    // The raw message contains neither expected string: its subject is in Base64, and the space in
    // the body is written as =20. Both are found only if the search text is built after decoding.
    const std::string search = DecodedSearchText(text);
    EXPECT_NE(search.find("Subject: J\xC3\xB6rg M\xC3\xBCller"), std::string::npos);
    EXPECT_NE(search.find("Invoice number 42"), std::string::npos);
}

}  // namespace
}  // namespace tess
