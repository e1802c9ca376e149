#include "simulator/adapter/Driver.h"

#include <algorithm>

namespace sim
{
namespace
{

enum Code : std::uint32_t
{
    kVendorWrite = 0x222008,
    kInterfaceInfo = 0x222024,
    kPreparePipe = 0x222028,
    kBulkRead = 0x22203A,
    kBulkWrite = 0x22203D,
    kReset = 0x222044,
    kRamWrite = 0x222049,
    kVendorRequest = 0x22204C,
    kSetByte = 0x222050,
    kGetByte = 0x222054,
    kSetWord = 0x222058,
    kGetWord = 0x22205C,
};

struct Shape
{
    Code code;
    const char* name;
    std::size_t input;
    std::size_t leastOutput;
    std::size_t mostOutput;
};

// clang-format off
constexpr Shape kShapes[] = {
    {kVendorWrite,   "vendor-write", 10,    0,    0},
    {kInterfaceInfo, "interface",     0, 1024, 1024},
    {kPreparePipe,   "prepare",       4,    0,    0},
    {kBulkRead,      "bulk-read",     4,    1,   64},
    {kBulkWrite,     "bulk-write",    4,    1,   64},
    {kReset,         "reset",         0,    0,    0},
    {kRamWrite,      "ram-write",     6,    0,  255},
    {kVendorRequest, "vendor",        6,    1,  256},
    {kSetByte,       "set-byte",      1,    0,    0},
    {kGetByte,       "get-byte",      0,    1,    1},
    {kSetWord,       "set-word",      4,    0,    0},
    {kGetWord,       "get-word",      0,    4,    4},
};
// clang-format on

const Shape& ShapeOf(const DriverRequest& request)
{
    const auto* shape = std::ranges::find(kShapes, request.code, &Shape::code);
    Expect(shape != std::end(kShapes), "unknown control code");
    Expect(request.input.size() == shape->input && request.output.size() >= shape->leastOutput &&
               request.output.size() <= shape->mostOutput,
           "control code with buffers of the wrong size");
    return *shape;
}

// For example "22204C vendor B5 00 01 00 00 00 [1]": the code, its input, and the size of the second buffer.
std::string Describe(const Shape& shape, const DriverRequest& request)
{
    std::string line = Hex(request.code) + ' ' + shape.name;
    if (!request.input.empty())
        line += ' ' + Hex(request.input);
    if (!request.output.empty())
        line += " [" + std::to_string(request.output.size()) + ']';
    return line;
}

unsigned PipeIndex(ByteView input)
{
    Expect(input[0] < 4 && input[1] == 0 && WordAt(input, 2) == 0, "no such pipe");
    return input[0];
}

} // namespace

std::optional<std::size_t> Driver::Control(int attachment, const DriverRequest& request)
{
    ++m_requests;
    ++m_clock.now;
    const Shape& shape = ShapeOf(request);
    m_usb.Add([&] { return Describe(shape, request); });

    Fault fault = observer ? observer(request) : Fault::None;
    if (const auto planned = m_faults.find(m_requests); planned != m_faults.end())
        fault = planned->second;
    if ((fault == Fault::BadStatus && request.code != kVendorRequest) ||
        (fault == Fault::ShortReply && request.output.empty()))
        fault = Fault::None;
    m_faultsStruck += fault == Fault::None ? 0 : 1;

    if (fault == Fault::Unplugged)
        m_adapter.Unplug();
    if (fault == Fault::CallFails || attachment != m_adapter.Attachment())
        return std::nullopt;
    if (fault == Fault::BadStatus)
    {
        std::ranges::fill(request.output, 0xBD);
        return request.output.size();
    }
    return Serve(request, fault == Fault::ShortReply);
}

std::optional<std::size_t> Driver::Serve(const DriverRequest& request, bool loseLastByte)
{
    const ByteView input = request.input;
    const std::size_t lost = loseLastByte ? 1 : 0;
    const ByteView outgoing = request.output.first(request.output.size() - lost);

    // A reply is put together here, so that only the bytes that arrive reach the caller's buffer.
    std::array<std::uint8_t, 1024> storage{};
    const ByteBuffer reply = ByteBuffer(storage).first(request.output.size());
    const auto deliver = [&](ByteView bytes) {
        std::copy_n(bytes.begin(), bytes.size() - lost, request.output.begin());
        return bytes.size() - lost;
    };

    const bool needsFirmware =
        request.code == kVendorRequest || request.code == kBulkRead || request.code == kBulkWrite;
    if (needsFirmware && !m_adapter.RunsFirmware())
        return std::nullopt;

    switch (static_cast<Code>(request.code))
    {
    case kVendorWrite:
        Expect(WordAt(input, 0) == 0xA0 && WordAt(input, 2) == 0xE600 && WordAt(input, 4) == 0 &&
                   WordAt(input, 6) == 1 && input[8] == 0 && input[9] <= 1,
               "malformed write to the CPU control register");
        m_adapter.SetCpuReset(input[9] == 1);
        break;
    case kRamWrite:
        Expect(WordAt(input, 0) == 0xA0 && WordAt(input, 4) == 0, "malformed write to the controller's RAM");
        m_adapter.WriteControllerRam(WordAt(input, 2), outgoing);
        return outgoing.size();
    case kVendorRequest:
        Expect(input[1] == 0, "the pad byte is not 0");
        return deliver(reply.first(m_adapter.VendorRequest(input, reply)));
    case kBulkWrite:
        m_adapter.BulkWrite(PipeIndex(input), outgoing);
        return outgoing.size();
    case kBulkRead:
        m_adapter.BulkRead(PipeIndex(input), reply);
        return deliver(reply);
    case kInterfaceInfo:
        return deliver(reply.first(DescribeInterface(reply)));
    case kPreparePipe:
        PipeIndex(input);
        break;
    case kReset:
        break;
    case kSetByte:
        std::ranges::copy(input, m_byteSetting.begin());
        break;
    case kSetWord:
        std::ranges::copy(input, m_wordSetting.begin());
        break;
    case kGetByte:
        return deliver(m_byteSetting);
    case kGetWord:
        return deliver(m_wordSetting);
    }
    return 0;
}

// USBD_INTERFACE_INFORMATION: eight bytes of numbers, a handle, the number of pipes, and a record for each pipe.
std::size_t Driver::DescribeInterface(ByteBuffer record) const
{
    const std::size_t handleSize = is64Bit ? 8 : 4;
    const std::uint8_t pipes = m_adapter.RunsFirmware() ? 4 : 0;
    const std::size_t length = 8 + 2 * handleSize + pipes * (16 + handleSize);

    record[0] = static_cast<std::uint8_t>(length);
    record[4] = 0xFF; // vendor-specific class
    std::ranges::fill(record.subspan(8, handleSize), 0xC4);
    record[8 + handleSize] = pipes;
    return length;
}

} // namespace sim
