// What MinGW's C++ runtime needs when it is linked statically into a module that COM loads and unloads at will.

namespace __gnu_cxx
{
void __freeres() noexcept;
}

namespace
{

// The runtime allocates an emergency pool for exceptions at every load, and never frees it by itself.
struct ExceptionPool
{
    ~ExceptionPool() { __gnu_cxx::__freeres(); }
};

const ExceptionPool g_exceptionPool;

} // namespace

#ifndef _WIN64

extern "C" void __register_frame_info(const void* tables, void* bookkeeping);
extern "C" void* __deregister_frame_info(const void* tables);

// The start of the module's .eh_frame section; CMakeLists.txt has the linker define it.
extern "C" const char kUnwindTables[];

namespace
{

// On x86, exceptions unwind by tables that each module has to register. The compiler's start-up code registers them
// with libgcc_s_dw2-1.dll whenever the process has that loaded, as a host of quillo.dll does. This module throws
// through its own unwinder, which would then find no tables and end the process at the first exception. So the tables
// are registered with that one in any case.
class UnwindTables
{
public:
    UnwindTables() noexcept { __register_frame_info(kUnwindTables, m_bookkeeping); }
    // Frees the sorted copy that the unwinder makes at the first exception.
    ~UnwindTables() { __deregister_frame_info(kUnwindTables); }

private:
    void* m_bookkeeping[16]{}; // the unwinder's to use; it takes less than half of this
};

UnwindTables g_unwindTables;

} // namespace

#endif
