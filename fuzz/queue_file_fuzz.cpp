// A queue file read back: any bytes as a file, then a message written and read again.
#include "compose/queue_file.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A field as the window's one-line boxes hold it: any bytes of any length but line breaks.
std::string Field(FuzzedDataProvider& input)
{
    std::string field = input.ConsumeRandomLengthString(200);
    std::erase(field, '\r');
    std::erase(field, '\n');
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Whatever the file holds, no field spans a line end and nothing is made up.
    const tess::QueuedMessage read = tess::ReadQueueFile(bytes);
    for (const std::string* field : {&read.to, &read.subject, &read.cc, &read.bcc, &read.attachment}) {
        FUZZ_CHECK(field->find("\r\n") == std::string::npos);
        FUZZ_CHECK(field->size() <= bytes.size());
    }
    FUZZ_CHECK(read.body.size() <= bytes.size());

    // A message the window can queue reads back exactly as written, whatever its body holds.
    FuzzedDataProvider input(data, size);
    tess::QueuedMessage message;
    message.to = Field(input);
    message.subject = Field(input);
    message.cc = Field(input);
    message.bcc = Field(input);
    message.attachment = Field(input);
    message.body = input.ConsumeRemainingBytesAsString();
    const tess::QueuedMessage back = tess::ReadQueueFile(tess::QueueFileText(message));
    FUZZ_CHECK(back.to == message.to);
    FUZZ_CHECK(back.subject == message.subject);
    FUZZ_CHECK(back.cc == message.cc);
    FUZZ_CHECK(back.bcc == message.bcc);
    FUZZ_CHECK(back.attachment == message.attachment);
    FUZZ_CHECK(back.body == message.body);
    return 0;
}
