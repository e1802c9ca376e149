// The settings reader's test of itself against the installed platform.
#include "Communication/support/GlobalSettings.h"

#include "Communication/support/Exceptions.h"
#include "Communication/support/FileWithStreaming.h"

#include <new>
#include <tuple>

namespace
{

class Report
{
public:
    explicit Report(FileWithStreaming& out) : m_out(out) {}

    void Line(const std::string& text) { m_out << text << "\r\n"; }

    void Error(const char* text)
    {
        m_passed = false;
        m_out << text << "\r\n";
    }

    [[nodiscard]] bool Passed() const { return m_passed; }

private:
    FileWithStreaming& m_out;
    bool m_passed = true;
};

void CheckUnknownName(GlobalSettings& settings, Report& report)
{
    report.Line("\tget_value(notakey) query on non-existent key");
    try
    {
        std::ignore = settings.get_value("notakey");
        report.Error("ERROR: get_value(notakey) should have failed");
    }
    catch (const GlobalSettingsException& error)
    {
        if (ReasonOf(error.GetErrorNumber()) == ID_NOT_FOUND)
            report.Line("\tget_value(notakey) failed with ID_NOT_FOUND");
        else
            report.Error("ERROR: get_value(notakey) should have failed with ID_NOT_FOUND");
    }
}

void CheckQueries(GlobalSettings& settings, Report& report)
{
    std::string result;
    const auto lookUp = [&](const std::string& name) {
        report.Line("\tget_value(" + name + ",result) query");
        if (!settings.get_value(name, result))
            report.Error("ERROR: get_value could not lookup the key");
        report.Line("\t\tget_value(" + name + ",result) returned: " + result);
    };

    report.Line("\tget_default_value(Version) query");
    report.Line("\t\tget_default_value(Version) returned: " + settings.get_default_value("Version"));
    lookUp("Version");

    report.Line("\tset_value(testkey,testvalue)");
    settings.set_value("testkey", "testvalue");
    report.Line("\tget_default_value(testkey,testvalue) query on non-existent key");
    if (settings.get_default_value("testkey", result))
        report.Error("ERROR: get_default_value should fail to lookup the key testkey");
    lookUp("testkey");

    CheckUnknownName(settings, report);
}

} // namespace

bool GlobalSettings::test_class(FileWithStreaming& out)
{
    Report report(out);
    report.Line("GlobalSettings::test_class() started!");
    try
    {
        report.Line("\tConstructing GlobalSettings object");
        const std::unique_ptr<GlobalSettings> settings(new (std::nothrow) GlobalSettings(kPlatformVersionKey));
        if (!settings)
        {
            report.Error("ERROR CRITICAL: GlobalSettings could not be constructed");
            return false;
        }
        CheckQueries(*settings, report);
        report.Line("\tDestroy GlobalSettings object and unload the server");
    }
    catch (...)
    {
        report.Error("ERROR: Unhandled exception in GlobalSettings::test_class()");
    }
    report.Line("GlobalSettings::test_class() ended!");
    return report.Passed();
}
