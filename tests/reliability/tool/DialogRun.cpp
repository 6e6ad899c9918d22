// The real program's dialog mode with the test driver in place of a person,
// for the fault harness (faults/DialogFaultTest.cpp): the program's own
// start-up (QuarnelMain, no arguments) shows the setup dialog of the package
// it sits in; the driver clicks Install once, reads the outcome, and closes
// the dialog. Every question is answered Yes: a destination that looks newer
// (or cannot be searched) is overwritten, so a row that completes must have
// every package file in place; and Close after a failed run ends the dialog.
//
// It prints one report on standard output when the program ends:
//   install clicked|refused   whether the Install button took the click
//   status <outcome>          the Status text of each row after the run:
//                             completed, failed, update-failed, aborted,
//                             empty (not run) or other
//   summary <outcome>         the run's summary box: success, error, aborted, none
//   stalled yes|no            a dialog waited for input the script did not give
//   exit <code>               what the program returns
// The report is written with the system call itself: the preloaded fault
// library counts, fails and kills at the C library's calls, and the driver's
// report is not part of the run under test.
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "installer/resources/ProgramResources.h"
#include "installer/resources/resource.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/LibrarySearch.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "window/TestDriver.h"

namespace {

// More answers than a run of the harness's package can ask for (its files and
// folders, the summary, the question of Close); one left over answers nothing.
constexpr int kAnswers = 32;

std::string StatusName(const std::string& text) {
    if (text.empty())
        return "empty";
    const std::pair<unsigned, const char*> known[] = {{IDS_INSTALL_COMPLETED, "completed"},
                                                      {IDS_INSTALL_FAILED, "failed"},
                                                      {IDS_DRIVER_UPDATE_FAILED, "update-failed"},
                                                      {IDS_INSTALL_ABORTED, "aborted"}};
    for (const auto& [id, name] : known)
        if (text == platform::LoadText(id))
            return name;
    return "other";
}

std::string SummaryName(const std::vector<window::MessageBoxRecord>& boxes) {
    const std::pair<unsigned, const char*> known[] = {
        {IDS_SUMMARY_SUCCESS, "success"}, {IDS_SUMMARY_ERROR, "error"}, {IDS_INSTALL_ABORTED, "aborted"}};
    for (const window::MessageBoxRecord& box : boxes)
        for (const auto& [id, name] : known)
            if (box.text == platform::LoadText(id))
                return name;
    return "none";
}

void Print(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const long n = syscall(SYS_write, 1, text.data() + done, text.size() - done);
        if (n <= 0)
            return; // the harness reads a cut report as a violation
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::RestrictDllSearch();
    quarnel::UseProgramResources();
    std::string report;
    int code = 0;
    {
        window::TestDriver driver;
        driver.Then([&] {
            for (int i = 0; i < kAnswers; ++i)
                driver.AnswerMessageBox(platform::kIdYes);
            const bool clicked = driver.Click(platform::kIdOk); // the whole install runs inside the click
            report += std::string("install ") + (clicked ? "clicked" : "refused") + "\n";
            for (const auto& row : driver.Control(IDC_TARGET_LIST).cells)
                report += "status " + StatusName(row.size() > 2 ? row[2] : std::string()) + "\n";
            report += "summary " + SummaryName(driver.MessageBoxes()) + "\n";
            driver.AnswerMessageBox(platform::kIdYes); // Close asks after a run that failed
            driver.Click(platform::kIdCancel);
        });
        code = QuarnelMain(argc > 0 ? 1 : 0, argv); // dialog mode: no arguments
        report += std::string("stalled ") + (driver.Stalled() ? "yes" : "no") + "\n";
    }
    report += "exit " + std::to_string(code) + "\n";
    Print(report);
    return code;
}
