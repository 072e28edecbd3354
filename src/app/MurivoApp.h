#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "start/StartUp.h"

class CMainFrame;
class QCoreApplication;
namespace murivo {
class ISessionBusService;
class InstanceServer;
class IWallpaperSetter;
class SignalBridge;
} // namespace murivo

// The application object of the desktop program, once the start-up (StartUp.h) has dealt with
// the switches that need no window: creates the hidden frame, takes the later starts' requests
// and runs the event loop.
class CMurivoApp {
public:
    explicit CMurivoApp(const murivo::DesktopStart& start);
    ~CMurivoApp();

    // The process's exit status.
    int Run();

private:
    // False ends the program with m_nExitCode; true enters the event loop.
    bool InitInstance();
    int ExitInstance();
    bool RunWithoutWindow();
    // The steps of a start with a window: the QApplication, the wallpaper backend of
    // [Platform], then the hidden frame with what reaches it (signals, later starts, D-Bus).
    void CreateApplication();
    void InstallWallpaperSetter();
    void CreateFrame();
    // The frame's commands and state on D-Bus, where there is a session bus.
    void PutOnSessionBus();
    // EachMonitor switched over the bus.
    static void SwitchEachMonitor(bool on);

    int& m_argc;
    char** m_argv;
    murivo::CommandLineInfo m_cmdInfo;
    murivo::InstanceHandle m_instanceFd = -1;
    murivo::InstanceAddress m_instanceAddress;
    int m_nExitCode = 0;
    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<murivo::IWallpaperSetter> m_setter;
    murivo::SignalBridge* m_signals = nullptr;
    murivo::InstanceServer* m_instanceServer = nullptr;
    murivo::ISessionBusService* m_sessionBus = nullptr; // owned by the application object
    CMainFrame* m_pMainWnd = nullptr;
};
