// Only for 32-bit MinGW, whose exceptions unwind by tables that each module has to register.
//
// The compiler's start-up code registers them with libgcc_s_dw2-1.dll whenever the process has that loaded, as a host
// of quillo.dll does. This module throws through its own, statically linked unwinder, which would then find no tables
// and end the process at the first exception. So the tables are registered with that one in any case. The
// registration needs no undoing: it lives in this module and goes with it.

extern "C" void __register_frame_info(const void* tables, void* bookkeeping);

// The start of the module's .eh_frame section; CMakeLists.txt has the linker define it.
extern "C" const char kUnwindTables[];

namespace
{

class UnwindTables
{
public:
    UnwindTables() noexcept { __register_frame_info(kUnwindTables, m_bookkeeping); }

private:
    void* m_bookkeeping[16]{}; // the unwinder's to use; it takes less than half of this
};

UnwindTables g_unwindTables;

} // namespace
