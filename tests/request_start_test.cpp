#include "request/request_start.h"
#include "request/protocol.h"

#include <gtest/gtest.h>

#include <set>

// Each of the six command bytes has its own row; every other byte of the 256 gets the row
// of bytes that are no command, which drops the byte.
TEST(CommandFor, EveryByteGetsItsOwnRowOrTheRowOfNoCommand)
{
    const std::set<int> commands = {request::kSaveCommand,       request::kLoadCommand,
                                    request::kLoadChosenCommand, request::kZX80LoadCommand,
                                    request::kZX80SaveCommand,   request::kPrinterCommand};
    ASSERT_EQ(commands.size(), 6u);
    for (int byte = 0; byte < 256; ++byte) {
        const request::CommandEntry& entry = request::CommandFor(static_cast<unsigned char>(byte));
        if (commands.count(byte)) {
            EXPECT_EQ(entry.byte, byte);
            EXPECT_FALSE(entry.dropped) << byte;
        } else {
            EXPECT_EQ(entry.byte, request::kAnyOtherByte) << byte;
            EXPECT_TRUE(entry.dropped) << byte;
        }
    }
}
