#include "Communication/support/FileWithStreaming.h"

#include "tests/harness/Processes.h"
#include "tests/harness/Testing.h"

TEST_CASE("a new stream overwrites from the start, and one that is opened again appends")
{
    const TemporaryFile file("C:\\report.txt", "0123456789");
    FileWithStreaming stream(file.Path());
    stream << "ab" << std::string("c");
    CHECK(file.Content() == "abc3456789");

    const int handles = CountHandles();
    stream.Open(file.Path());
    CHECK(CountHandles() == handles);
    stream << 0UL << " " << 4294967295UL;
    stream.Close();
    stream << "lost";
    CHECK_FALSE(stream.IsOpen());
    CHECK(file.Content() == "abc34567890 4294967295");
}

TEST_CASE("a missing file is created, and one that cannot be leaves the stream closed")
{
    FileWithStreaming stream("C:\\no such folder\\report.txt");
    CHECK_FALSE(stream.IsOpen());

    const TemporaryFile file("C:\\report.txt");
    REQUIRE(DeleteFileA(file.Path()));
    stream.Open(file.Path());
    stream << "new";
    stream.Close();
    CHECK(file.Content() == "new");
}
