// A queue file read back: any bytes as a file, then a message written and read again.
#include "compose/queue_file.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool HoldsLabel(const std::string& text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* label : {"FROM:", "SUBJECT:", "CC:", "BCC:", "ATTACHMENT:"}) {
        if (upper.find(label) != std::string::npos)
            return true;
    }
    return false;
}

// A field that survives the round trip: at most 50 bytes, no CR (which would end its line).
std::string Field(FuzzedDataProvider& input)
{
    std::string field = input.ConsumeRandomLengthString(60);
    field.erase(std::remove(field.begin(), field.end(), '\r'), field.end());
    return field.substr(0, 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Whatever the file holds, every field is cut to 50 bytes and no field or body spans a line end.
    const tess::QueuedMessage read = tess::ReadQueueFile(bytes);
    for (const std::string* field : {&read.to, &read.subject, &read.cc, &read.bcc, &read.attachment}) {
        FUZZ_CHECK(field->size() <= 50);
        FUZZ_CHECK(field->find('\r') == std::string::npos);
    }
    FUZZ_CHECK(read.body.find('\r') == std::string::npos);
    FUZZ_CHECK(read.body.size() <= bytes.size());

    // A message the window can queue reads back as written: fields within their length and without
    // CR, a one-line body holding no label.
    FuzzedDataProvider input(data, size);
    tess::QueuedMessage message;
    message.to = Field(input);
    message.subject = Field(input);
    message.cc = Field(input);
    message.bcc = Field(input);
    message.attachment = Field(input);
    message.body = input.ConsumeRemainingBytesAsString();
    message.body.erase(std::remove(message.body.begin(), message.body.end(), '\r'), message.body.end());
    if (!HoldsLabel(message.body)) {
        const tess::QueuedMessage back = tess::ReadQueueFile(tess::QueueFileText(message));
        FUZZ_CHECK(back.to == message.to);
        FUZZ_CHECK(back.subject == message.subject);
        FUZZ_CHECK(back.cc == message.cc);
        FUZZ_CHECK(back.bcc == message.bcc);
        FUZZ_CHECK(back.attachment == message.attachment);
        FUZZ_CHECK(back.body == message.body);
    }
    return 0;
}
