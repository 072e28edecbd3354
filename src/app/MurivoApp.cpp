#include "app/MurivoApp.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "MurivoStrings.h"
#include "app/FolderFeed.h"
#include "app/MainFrame.h"
#include "app/SignalBridge.h"
#include "platform/AppRegistration.h"
#include "platform/DesktopEntryFile.h"
#include "platform/DisplayCheck.h"
#include "platform/IWallpaperSetter.h"
#include "platform/WallpaperSetterFactory.h"
#include "settings/IniLocation.h"
#include "settings/PlatformSettings.h"

CMurivoApp::CMurivoApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CMurivoApp::~CMurivoApp() {
    delete m_pMainWnd;
    CWallPaper::SetWallpaperSetter(nullptr);
}

int CMurivoApp::Run() {
    if (!InitInstance())
        return m_nExitCode;
    m_app->exec();
    return ExitInstance();
}

int CMurivoApp::ExitInstance() {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    return m_nExitCode;
}

bool CMurivoApp::InitInstance() {
    std::vector<std::string> arguments(m_argv + 1, m_argv + m_argc);
    m_cmdInfo = ParseCommandLine(arguments);
    if (!m_cmdInfo.m_strError.empty()) {
        std::cerr << "murivo: " << m_cmdInfo.m_strError << "\n"
                  << "Try 'murivo --help' for more information.\n";
        m_nExitCode = 2;
        return false;
    }
    if (m_cmdInfo.m_bHelp) {
        std::cout << UsageText();
        return false;
    }
    if (m_cmdInfo.m_bVersion) {
        std::cout << "murivo " << MURIVO_VERSION << "\n";
        return false;
    }
    if (m_cmdInfo.m_bHasConfig)
        murivo::SetIniPathOverride(m_cmdInfo.m_strConfigFile);

    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated)
        return RunWithoutWindow();
    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::ShellCommand::AppUnregister) {
        if (!murivo::UnregisterApplication()) {
            std::cerr << "murivo: cannot remove " << murivo::ApplicationEntryPath() << "\n";
            m_nExitCode = 1;
        }
        return false;
    }
    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::ShellCommand::AppRegister) {
        if (!murivo::RegisterApplication(murivo::ExecutablePath())) {
            std::cerr << "murivo: cannot write " << murivo::ApplicationEntryPath() << "\n";
            m_nExitCode = 1;
        }
        return false;
    }
    if (m_cmdInfo.m_bList) {
        m_nExitCode = PrintRotationList();
        return false;
    }

    SignalBridge::InstallHandlers();
    std::string reason = murivo::WhyNoDisplay();
    if (!reason.empty()) {
        std::cerr << murivo::strings::kStartupFailure << "\n"
                  << "murivo: " << reason << "\n";
        m_nExitCode = 1;
        return false;
    }
    auto* app = new QApplication(m_argc, m_argv);
    m_app.reset(app);
    app->setApplicationName("murivo");
    // Ties the program's windows to its menu entry (Wayland app id, taskbar grouping).
    app->setDesktopFileName(QString::fromUtf8(murivo::desktop::kAppId.data(),
                                              static_cast<int>(murivo::desktop::kAppId.size())));
    // No display name: on X11 Qt would append it to every window title, and the dialogs' titles
    // are fixed texts.
    app->setApplicationVersion(MURIVO_VERSION);
    // The program lives in the tray: closing a dialog must not end it.
    app->setQuitOnLastWindowClosed(false);

    m_setter = murivo::CreateWallpaperSetter(PlatformSettings::Load(murivo::ResolveIniPath()));
    CWallPaper::SetWallpaperSetter(m_setter.get());

    m_pMainWnd = new CMainFrame();
    m_signals = new SignalBridge(m_app.get());
    QObject::connect(m_signals, &SignalBridge::terminationRequested, m_pMainWnd,
                     &CMainFrame::PostClose);
    QObject::connect(m_pMainWnd, &CMainFrame::frameDestroyed, m_app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    m_pMainWnd->OnCreate();
    return true;
}

bool CMurivoApp::RunWithoutWindow() {
    // Started by the component system: no frame, no icon, no rotation; a signal ends it.
    m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    m_signals = new SignalBridge(m_app.get());
    QObject::connect(m_signals, &SignalBridge::terminationRequested, m_app.get(),
                     &QCoreApplication::quit);
    return true;
}

int CMurivoApp::PrintRotationList() {
    CDataStore store;
    store.Load();
    CWallPaper list;
    FeedFolders(store, list);
    if (store.m_bRandom)
        list.Shuffle();
    std::string out;
    for (size_t i = 0; i < list.Count(); ++i) {
#ifdef _WIN32
        // The list is UTF-16 there; the output is UTF-8 as on every other platform.
        const std::u8string entry = std::filesystem::path(list.At(i)).u8string();
        out.append(reinterpret_cast<const char*>(entry.data()), entry.size());
#else
        out += list.At(i);
#endif
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
