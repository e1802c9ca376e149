#include "simulator/process/HeapWatch.h"
#include "tests/device/Rigs.h"

using namespace std::string_literals;

TEST_CASE("without the log file, none is created and a transfer allocates nothing")
{
    ChipRig rig;
    CHECK(GetFileAttributesA(DeviceLog::kPath) == INVALID_FILE_ATTRIBUTES);

    Bytes data(1000);
    rig.usb.Enable(false);
    rig.bus.Enable(false);
    const sim::HeapWatch heap(ThisProgram());
    const bool moved = rig.access.WriteXramSpace(kRight, kOld, 0, 1000, data.data(), 2) &&
                       rig.access.ReadEEPSpace(kRight, kOld, 64, 0, 1000, data.data());
    const int allocations = sim::HeapWatch::Allocations();
    CHECK(moved);
    CHECK(allocations == 0);
}

TEST_CASE("the log holds a record for each transfer, and belongs to the first adapter object alone")
{
    const DeviceLog log("left over from last time");
    {
        AdapterRig rig;
        Bytes bytes{0x03, 0x11, 0x0A};
        CHECK(rig.link.WriteIic(kRight, 0x2A, 3, bytes.data()) == 3);
        CHECK(rig.link.ReadIic(kRight, 0x2A, 2, bytes.data()) == 2);
        rig.driver.Inject(1, Fault::CallFails);
        CHECK(rig.link.ReadIic(kRight, 0x2A, 1, bytes.data()) == 0);
        CHECK(rig.link.WriteIic(2, 0x2A, 3, bytes.data()) == 0);
        CHECK(rig.link.WriteIic(kRight, 0x2A, 3, nullptr) == 0);
        CHECK(rig.link.ReadIic(kRight, 0x2A, -200, bytes.data()) == 0);

        // Last, so that the first object's records cannot cover what it does to the file.
        UsbAdapter().LogWrite("from a second object");
        for (const DWORD access : std::array<DWORD, 2>{GENERIC_READ, GENERIC_WRITE})
        {
            const win32::FileHandle file(CreateFileA(log.Path(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                     OPEN_EXISTING, 0, nullptr));
            CHECK_FALSE(file.IsOpen());
        }
    }
    CHECK(log.Content() == "\t\t-> 03 11 0A \r\n\0"
                           "\t\t<- 03 11 \r\n\0"
                           "\t\t<- (Failed) 03 \r\n\0"
                           "\t\t-> (Failed) \r\n\0"
                           "\t\t<- (Failed) \r\n\0"s);
}

TEST_CASE("a line for which there is no memory is dropped, and the transfer goes on")
{
    const DeviceLog log;
    {
        AdapterRig rig;
        rig.usb.Enable(false);
        rig.bus.Enable(false);
        const Bytes data(20);
        const sim::HeapWatch heap(ThisProgram(), 1);
        CHECK(rig.link.WriteIic(kRight, 0x2A, 20, data.data()) == 20);
    }
    CHECK(log.Content().empty());
}

TEST_CASE("every command logs its name first, and with an unknown chip version does nothing else")
{
    const DeviceLog log;
    Byte bytes[4]{};
    {
        BareRig rig;
        rig.adapter.Preload();
        ChipAccess access;
        REQUIRE(access.OpenAdapter());
        rig.Record();

        constexpr ChipVersion kUnknown = 0x30001;
        int number = 0;
        access.TraceWithTime("Begin");
        CHECK_FALSE(access.KillTravine(0, kUnknown));
        CHECK_FALSE(access.ReadPerifSpace(0, kUnknown, 0, 2, bytes));
        CHECK_FALSE(access.WritePerifSpace(0, kUnknown, 0, 2, bytes));
        CHECK_FALSE(access.ExecuteFromAddress(0, kUnknown, 0));
        CHECK_FALSE(access.WaitForBootCompleted(0, kUnknown, 50, 100));
        CHECK_FALSE(access.BootFromEEPROM(0, kUnknown));
        CHECK_FALSE(access.SetupForDebug(0, kUnknown));
        CHECK_FALSE(access.DoSetupi11testOnChannel(0, kOld));
        CHECK_FALSE(access.DoResetEEPROMOnChannel(0, kNew));
        CHECK_FALSE(access.ReadXramSpace(0, kUnknown, 0, 4, bytes, 2));
        CHECK_FALSE(access.ReadYramSpace(0, kUnknown, 0, 4, bytes, 2));
        CHECK_FALSE(access.ReadPramSpace(0, kUnknown, 0, 4, bytes, 4));
        CHECK_FALSE(access.WriteXramSpace(0, kUnknown, 0, 4, bytes, 2));
        CHECK_FALSE(access.WriteYramSpace(0, kUnknown, 0, 4, bytes, 2));
        CHECK_FALSE(access.WritePramSpace(0, kUnknown, 0, 4, bytes, 4));
        CHECK_FALSE(access.ReadAdcSpace(0, kUnknown, 0, 4, bytes));
        CHECK_FALSE(access.WriteAdcSpace(0, kUnknown, 0, 4, bytes));
        CHECK_FALSE(access.GetSpiSettings(0, kUnknown, &number, &number));
        CHECK_FALSE(access.ReadSPISpace(0, kUnknown, 64, 0, 4, bytes));
        CHECK_FALSE(access.WriteSPISpace(0, kUnknown, 64, 0, 4, bytes));

        // From here on the two builds log differently.
        CHECK_FALSE(access.SetupSPIController(0, kUnknown));
        CHECK_FALSE(access.ReadASPIPage(0, kUnknown, 64, 0, 4, bytes));
        CHECK_FALSE(access.WriteASPIPage(0, kUnknown, 4, 0, 4, bytes));
        CHECK_FALSE(access.ReadAnEEPPage(0, kNew, 64, 0, 4, bytes));
        CHECK_FALSE(access.WriteAnEEPPage(0, kNew, 64, 0, 4, bytes));
        CHECK_FALSE(access.WriteEEPSpace(0, kNew, 64, 0, 4, bytes));
        CHECK_FALSE((kPlugIn ? access.ReadEEPSpace(0, kNew, 64, 300, 4, bytes, 5)
                             : access.ReadEEPSpace(0, kNew, 64, 300, 4, bytes)));
        CHECK(rig.usb.Take() == (kPlugIn ? "" : "sleep 2000\n"));
    }

    Texts expected{"<time> Begin",
                   "\tKillTravine",
                   "\tReadPerifSpace",
                   "\tWritePerifSpace",
                   "\tExecuteFromAddress",
                   "\tWaitForBootCompleted",
                   "\tBootFromEEPROM",
                   "\tSetupForDebug",
                   "\tDoSetupi11testOnChannel",
                   "\tDoResetEEPROMOnChannel",
                   "\tReadXramSpace",
                   "\tReadYramSpace",
                   "\tReadPramSpace",
                   "\tWriteXramSpace",
                   "\tWriteYramSpace",
                   "\tWritePramSpace",
                   "\tReadAdcSpace",
                   "\tWriteAdcSpace",
                   "\tGetSpiSettings",
                   "\tReadSPISpace",
                   "\tWriteSPISpace"};
    const Texts rest =
        kPlugIn
            ? Texts{"\tReadASPIPage",    "\tWriteASPIPage",
                    "\t\tReadAnEEPPage", "\tWriteAnEEPPage",
                    "\tWriteEEPSpace",   "\tReinsertEEPWriteProtection",
                    "\tReadEEPSpace",    "\t\tAddress = 300",
                    "\t\tNoOfBytes = 4", "\t\tdatapointer = " + std::to_string(reinterpret_cast<std::intptr_t>(bytes)),
                    "\t\tPageSize = 64", "\t\tBuffersize = 5"}
            : Texts{"\tSetupSPIController"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    CHECK(log.Lines() == expected);
}

TEST_CASE("a command that is made of others logs those too")
{
    const DeviceLog log;
    {
        BareRig rig;
        rig.adapter.Preload();
        rig.adapter.Connect(kRight);
        ChipAccess access;
        const Byte byte = 0;
        REQUIRE(access.OpenAdapter());
        CHECK(access.Ping(kRight));
        CHECK(access.WriteEEPSpace(kRight, kOld, 64, 0, 1, &byte));
    }
    CHECK(log.Commands() == (kPlugIn
                                 ? Texts{"\tPing", "\tReadPerifSpace", "\tWriteEEPSpace", "\tRemoveEEPWriteProtection",
                                         "\tWriteAnEEPPage", "\tReinsertEEPWriteProtection"}
                                 : Texts{"\tPing", "\tReadPerifSpace"}));
}

TEST_CASE("opening again after a close empties the log in the COM server only")
{
    const DeviceLog log;
    {
        BareRig rig;
        rig.adapter.Preload();
        ChipAccess access;
        access.Trace("no adapter object yet");
        REQUIRE(access.CreateAdapter());
        access.Trace("before");
        REQUIRE(access.OpenAdapter());
        REQUIRE(access.CloseAdapter());
        REQUIRE(access.OpenAdapter());
        access.Trace("after");
    }
    CHECK(log.Lines() == (kPlugIn ? Texts{"before", "after"} : Texts{"after"}));
}
