// The ADC of an old chip serves as a plain buffer at I2C address 0x2A here.
#include "tests/device/Rigs.h"

namespace
{

const std::string kEcho = "22204C vendor C0 00 AB CD 00 00 [64]\n";

// Answers every request with the given bytes, where the simulated firmware would never do so.
class CannedReply
{
public:
    explicit CannedReply(Bytes reply) { s_reply = std::move(reply); }

private:
    static BOOL WINAPI Answer(HANDLE /*device*/, DWORD /*code*/, void* /*input*/, DWORD /*inputSize*/, void* output,
                              DWORD outputSize, DWORD* returned, OVERLAPPED* /*overlapped*/)
    {
        *returned = std::min(outputSize, static_cast<DWORD>(s_reply.size()));
        std::copy_n(s_reply.begin(), *returned, static_cast<Byte*>(output));
        return TRUE;
    }

    static inline Bytes s_reply;
    sim::ImportRedirect m_redirect{ThisProgram(), "DeviceIoControl", Answer};
};

} // namespace

TEST_CASE_FIXTURE(AdapterRig, "a write of three bytes is one request")
{
    const Bytes data{0x11, 0x22, 0x33};
    CHECK(link.WriteIic(kRight, 0x2A, 3, data.data()) == 3);
    CHECK(link.WriteIic(kLeft, 0x2A, 3, data.data()) == 3);
    CHECK(usb.Take() == Traffic(R"(
        22204C vendor B1 00 2A 11 22 33 [1]
        22204C vendor B2 00 2A 11 22 33 [1])"));
}

TEST_CASE("any other write is spread over the two pipes and the request")
{
    const struct
    {
        int count;
        Channel channel;
        const char* traffic;
    } cases[] = {
        {0, kRight, "22204C vendor B7 00 2A 00 00 00 [1]"},
        {4, kLeft, R"(
            22203D bulk-write 00 00 00 00 [4]
            22204C vendor B8 00 2A 00 04 00 [1])"},
        {64, kRight, R"(
            22203D bulk-write 00 00 00 00 [64]
            22204C vendor B7 00 2A 00 40 00 [1])"},
        {65, kRight, R"(
            222028 prepare 00 00 00 00
            22203D bulk-write 00 00 00 00 [64]
            22203D bulk-write 01 00 00 00 [1]
            22204C vendor B7 00 2A 00 40 01 [1])"},
        {128, kRight, R"(
            222028 prepare 00 00 00 00
            22203D bulk-write 00 00 00 00 [64]
            22203D bulk-write 01 00 00 00 [64]
            22204C vendor B7 00 2A 00 40 40 [1])"},
        {129, kLeft, R"(
            222028 prepare 00 00 00 00
            222028 prepare 01 00 00 00
            22203D bulk-write 00 00 00 00 [64]
            22203D bulk-write 01 00 00 00 [64]
            22204C vendor B8 00 2A 99 41 40 [1])"},
    };
    Bytes data = Noise(129, 1);
    data.back() = 0x99;
    for (const auto& row : cases)
    {
        CAPTURE(row.count);
        AdapterRig rig;
        const GuardedBuffer sent(Slice(data, 0, row.count));
        CHECK(rig.link.WriteIic(row.channel, 0x2A, row.count, sent.Data()) == row.count);
        CHECK(rig.usb.Take() == kEcho + Traffic(row.traffic));
        CHECK(Slice((row.channel == kLeft ? rig.left : rig.right).memory.adc, 0, row.count) == sent.Content());
    }
}

TEST_CASE("a read is gathered from the reply and the two pipes")
{
    const struct
    {
        int count;
        Channel channel;
        const char* traffic;
    } cases[] = {
        {1, kLeft, "22204C vendor B4 00 2A 01 00 00 [2]"},
        {63, kRight, "22204C vendor B3 00 2A 3F 00 00 [64]"},
        {64, kRight, R"(
            222028 prepare 02 00 00 00
            22204C vendor B3 00 2A 3F 01 00 [64]
            22203A bulk-read 02 00 00 00 [1])"},
        {127, kRight, R"(
            222028 prepare 02 00 00 00
            22204C vendor B3 00 2A 3F 40 00 [64]
            22203A bulk-read 02 00 00 00 [64])"},
        {128, kRight, R"(
            222028 prepare 02 00 00 00
            222028 prepare 03 00 00 00
            22204C vendor B3 00 2A 3F 40 01 [64]
            22203A bulk-read 02 00 00 00 [64]
            22203A bulk-read 03 00 00 00 [1])"},
        {191, kLeft, R"(
            222028 prepare 02 00 00 00
            222028 prepare 03 00 00 00
            22204C vendor B4 00 2A 3F 40 40 [64]
            22203A bulk-read 02 00 00 00 [64]
            22203A bulk-read 03 00 00 00 [64])"},
    };
    for (const auto& row : cases)
    {
        CAPTURE(row.count);
        AdapterRig rig;
        const GuardedBuffer buffer(row.count);
        CHECK(rig.link.ReadIic(row.channel, 0x2A, row.count, buffer.Data()) == row.count);
        CHECK(rig.usb.Take() == kEcho + Traffic(row.traffic));
        CHECK(buffer.Content() == Slice((row.channel == kLeft ? rig.left : rig.right).memory.adc, 0, row.count));
    }
}

TEST_CASE_FIXTURE(AdapterRig, "a transfer that cannot be made sends nothing")
{
    Bytes bytes(192);
    CHECK(link.WriteIic(kRight, 0x2A, 130, bytes.data()) == 0);
    CHECK(link.WriteIic(kRight, 0x2A, -1, bytes.data()) == 0);
    CHECK(link.WriteIic(kRight, 0x2A, 3, nullptr) == 0);
    CHECK(link.WriteIic(2, 0x2A, 3, bytes.data()) == 0);
    CHECK(link.ReadIic(kRight, 0x2A, 192, bytes.data()) == 0);
    CHECK(link.ReadIic(kRight, 0x2A, 0, bytes.data()) == 0);
    CHECK(link.ReadIic(kRight, 0x2A, 1, nullptr) == 0);
    CHECK(link.ReadIic(2, 0x2A, 1, bytes.data()) == 0);

    link.Close();
    CHECK(link.WriteIic(kRight, 0x2A, 100, bytes.data()) == 0);
    CHECK_FALSE(link.SetSwitch(0));
    CHECK_FALSE(link.SetDriverByte(1));
    CHECK(usb.Take() == "close\n");
}

TEST_CASE("a failed bulk write fails the transfer")
{
    const Bytes data = Noise(100, 1);
    for (const Fault fault : {Fault::CallFails, Fault::ShortReply})
    {
        AdapterRig rig;
        rig.driver.Inject(3, fault);
        CHECK(rig.link.WriteIic(kRight, 0x2A, 100, data.data()) == 0);
        CHECK_MESSAGE(rig.bus.Take().empty(), "the first pipe's stale bytes reached the chip");

        rig.driver.Inject(4, fault);
        CHECK(rig.link.WriteIic(kRight, 0x2A, 100, data.data()) == 0);
        CHECK_MESSAGE(rig.usb.Take().ends_with("22204C vendor B7 00 2A 00 40 24 [1]\n"),
                      "the first pipe's bytes were not used up");
    }
}

TEST_CASE_FIXTURE(AdapterRig, "a read hands out no byte that did not arrive")
{
    Bytes buffer(191);
    for (const int request : {1, 4, 5, 6}) // the echo, the request and the two pipes
    {
        for (const Fault fault : {Fault::CallFails, Fault::ShortReply})
        {
            CAPTURE(request);
            driver.Inject(request, fault);
            CHECK(link.ReadIic(kRight, 0x2A, 191, buffer.data()) == 0);
        }
    }
}

TEST_CASE_FIXTURE(AdapterRig, "the echo may stand anywhere in its reply")
{
    const auto echoes = [&](Bytes reply) {
        const CannedReply canned(std::move(reply)); // begins with 1, so it passes as the read's reply too
        Byte byte = 0;
        return link.ReadIic(kRight, 0x2A, 1, &byte) == 1;
    };
    Bytes atTheEnd(64, 1);
    Place(atTheEnd, 62, {0xAB, 0xCD});
    CHECK(echoes(atTheEnd));
    CHECK_FALSE(echoes({1, 0xCD, 0xAB}));
    CHECK_FALSE(echoes({1, 0xAB, 0, 0xCD}));
    CHECK_FALSE(echoes({}));
}

TEST_CASE_FIXTURE(AdapterRig, "the single requests carry their arguments")
{
    adapter.Disconnect(kLeft); // a chip would object to these lines
    std::uint32_t level = 0;
    std::uint32_t word = 0;
    Byte byte = 0;

    CHECK(link.SetChannelMode(kRight, 0x301));
    CHECK(link.SetChannelMode(kLeft, 0));
    CHECK(link.SetControlLines(kRight, 1, 0));
    CHECK(link.SetControlLines(kLeft, 0xF2, 0xF3));
    CHECK(link.GetLineLevel(kRight, 0, level));
    CHECK(link.GetLineLevel(kLeft, 0xF5, level));
    CHECK(link.SetSwitch(0));
    CHECK(link.SetSwitch(1));
    CHECK(link.SetSwitch(2));
    CHECK(link.SetDriverByte(0x1234));
    CHECK(link.GetDriverByte(byte));
    CHECK(link.SetDriverWord(0x12345678));
    CHECK(link.GetDriverWord(word));

    CHECK(usb.Take() == Traffic(R"(
        22204C vendor B5 00 01 00 00 00 [1]
        22204C vendor B6 00 00 00 00 00 [1]
        22204C vendor B9 00 01 00 00 00 [1]
        22204C vendor BA 00 02 03 00 00 [1]
        22204C vendor BE 00 00 00 00 00 [2]
        22204C vendor BF 00 05 00 00 00 [2]
        22204C vendor BB 00 01 00 00 00 [1]
        22204C vendor BB 00 00 00 00 00 [1]
        22204C vendor BB 00 01 00 00 00 [1]
        222050 set-byte 34
        222054 get-byte [1]
        222058 set-word 78 56 34 12
        22205C get-word [4])"));
    CHECK(level == 1);
    CHECK(byte == 0x34);
    CHECK(word == 0x12345678);

    driver.Inject(1, Fault::ShortReply);
    CHECK_FALSE(link.GetLineLevel(kRight, 0, level));
    CHECK(level == 0);
}

TEST_CASE_FIXTURE(AdapterRig, "only a mode that the adapter confirmed is remembered")
{
    CHECK(link.SetChannelMode(kRight, 1));
    for (const Fault fault : {Fault::CallFails, Fault::BadStatus, Fault::ShortReply})
    {
        driver.Inject(1, fault);
        CHECK_FALSE(link.SetChannelMode(kRight, 0));
    }
    link.Close();
    CHECK(link.GetChannelMode(kRight) == 1);
    CHECK(link.GetChannelMode(kLeft) == 160);
    CHECK(link.GetChannelMode(2) == 255);
}

TEST_CASE_FIXTURE(AdapterRig, "the identity text is copied only into a buffer that is larger than it")
{
    std::string buffer(11, '#');
    CHECK_FALSE(link.GetIdentity(buffer.data(), 10));
    CHECK(buffer == "###########");
    CHECK(link.GetIdentity(buffer.data(), 11));
    CHECK(buffer == "quillo 1.2#");
}
