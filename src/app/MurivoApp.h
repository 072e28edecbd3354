#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"

class CMainFrame;
class QCoreApplication;
class SignalBridge;
namespace murivo {
class IWallpaperSetter;
}

// The application object: reads the command line, ends early for the switches that need no
// window, otherwise creates the hidden frame and runs the event loop.
class CMurivoApp {
public:
    CMurivoApp(int& argc, char** argv);
    ~CMurivoApp();

    // The process's exit status.
    int Run();

private:
    // False ends the program with m_nExitCode; true enters the event loop.
    bool InitInstance();
    int ExitInstance();
    bool RunWithoutWindow();
    int PrintRotationList();

    int& m_argc;
    char** m_argv;
    CCommandLineInfo m_cmdInfo;
    int m_nExitCode = 0;
    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<murivo::IWallpaperSetter> m_setter;
    SignalBridge* m_signals = nullptr;
    CMainFrame* m_pMainWnd = nullptr;
};
