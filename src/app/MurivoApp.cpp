#include "app/MurivoApp.h"

#include <QApplication>
#include <QFile>
#include <iostream>

#include "app/InstanceServer.h"
#include "app/MainFrame.h"
#include "app/ObservedWallpaperSetter.h"
#include "app/StartNotice.h"
#include "app/Translation.h"
#include "app/TrayAbsenceNotice.h"
#include "core/TrayMenu.h"
#include "platform/DesktopEntryFile.h"
#include "platform/DisplayCheck.h"
#include "platform/IWallpaperSetter.h"
#include "platform/WallpaperSetterFactory.h"
#include "platform/qt/FileNames.h"
#include "platform/qt/SessionBusService.h"
#include "platform/qt/SignalBridge.h"
#include "settings/DataStore.h"
#include "settings/IniLocation.h"
#include "settings/PlatformSettings.h"
#include "text/TextTable.h"
#include "ui/TrayIconImage.h"

CMurivoApp::CMurivoApp(const murivo::DesktopStart& start)
    : m_argc(*start.argc), m_argv(start.argv), m_cmdInfo(*start.cmdInfo),
      m_instanceFd(start.instanceFd) {
    if (start.instanceAddress != nullptr)
        m_instanceAddress = *start.instanceAddress;
}

CMurivoApp::~CMurivoApp() {
    delete m_pMainWnd;
    // A start that never got as far as the event loop still gives its socket back.
    if (m_instanceServer == nullptr)
        murivo::ReleaseInstance(m_instanceAddress, m_instanceFd);
    CWallPaper::SetWallpaperSetter(nullptr);
}

int CMurivoApp::Run() {
    if (!InitInstance())
        return m_nExitCode;
    m_app->exec();
    return ExitInstance();
}

int CMurivoApp::ExitInstance() {
    // No more requests: a later start now finds no program and becomes the next one.
    delete m_instanceServer;
    m_instanceServer = nullptr;
    m_instanceFd = -1;
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    return m_nExitCode;
}

bool CMurivoApp::InitInstance() {
    // The start-up has already answered help, version, registration and --list; this process
    // keeps its own copy of the settings path.
    if (m_cmdInfo.m_hasConfig)
        murivo::SetIniPathOverride(murivo::FolderPath(m_cmdInfo.m_configFile));
    if (m_cmdInfo.m_runEmbedded || m_cmdInfo.m_runAutomated)
        return RunWithoutWindow();

    murivo::SignalBridge::InstallHandlers();
    murivo::ReleaseTerminationSignals();
    std::string reason = murivo::WhyNoDisplay();
    if (!reason.empty()) {
        std::cerr << murivo::SourceText(murivo::TextId::kStartupFailure) << "\n"
                  << "murivo: " << reason << "\n";
        m_nExitCode = 1;
        return false;
    }
    CreateApplication();
    InstallWallpaperSetter();
    CreateFrame();
    return true;
}

void CMurivoApp::CreateApplication() {
    auto* app = new QApplication(m_argc, m_argv);
    m_app.reset(app);
    // Also the class of its windows (WM_CLASS "murivo", "Murivo") and the StatusNotifier item's
    // title.
    app->setApplicationName("Murivo");
    // Every window shows the program's icon in every size drawn (_NET_WM_ICON on X11, the
    // title bar and taskbar button on Windows).
    app->setWindowIcon(murivo::ProgramIcon());
    // Ties the program's windows to its menu entry (Wayland app id, taskbar grouping).
    app->setDesktopFileName(QString::fromUtf8(murivo::kDesktopAppId.data(),
                                              static_cast<int>(murivo::kDesktopAppId.size())));
    // No display name: on X11 Qt would append it to every window title, and the dialogs' titles
    // are fixed texts.
    app->setApplicationVersion(MURIVO_VERSION);
    // The program lives in the tray: closing a dialog must not end it.
    app->setQuitOnLastWindowClosed(false);
    murivo::InstallTranslation(*app);
}

void CMurivoApp::InstallWallpaperSetter() {
    // Each picture the desktop took is announced on the session bus from the event loop,
    // whichever thread set it.
    murivo::ObservedWallpaperSetter::Observer announce =
        [this](const std::filesystem::path& picture) {
            QMetaObject::invokeMethod(
                m_app.get(),
                [this, picture] {
                    if (m_sessionBus != nullptr)
                        m_sessionBus->OnPictureShown(picture);
                },
                Qt::QueuedConnection);
        };
    murivo::ObservedWallpaperSetter::EachObserver announceEach =
        [this](const std::vector<murivo::MonitorPicture>& shown) {
            QMap<QString, QString> pictures;
            for (const murivo::MonitorPicture& each : shown)
                pictures.insert(QString::fromStdString(each.monitor),
                                murivo::ShownPath(each.picture));
            QMetaObject::invokeMethod(
                m_app.get(),
                [this, pictures] {
                    if (m_sessionBus != nullptr)
                        m_sessionBus->OnPicturesShown(pictures);
                },
                Qt::QueuedConnection);
        };
    const murivo::PlatformSettings platform =
        murivo::PlatformSettings::Load(murivo::ResolveIniPath());
    m_setter = std::make_unique<murivo::ObservedWallpaperSetter>(
        murivo::CreateWallpaperSetter(platform), std::move(announce), std::move(announceEach));
    CWallPaper::SetWallpaperSetter(m_setter.get());
    CWallPaper::SetEachMonitor(platform.eachMonitor);
    // Before any scan: the file types the list takes.
    CWallPaper::SetPictureExtensions(platform.extensions);
}

void CMurivoApp::CreateFrame() {
    m_pMainWnd = new CMainFrame();
    m_signals = new murivo::SignalBridge(m_app.get());
    QObject::connect(m_signals, &murivo::SignalBridge::terminationRequested, m_pMainWnd,
                     &CMainFrame::PostClose);
    QObject::connect(m_pMainWnd, &CMainFrame::frameDestroyed, m_app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // In place before OnCreate: a settings dialog at start or a long folder scan runs inside it,
    // and a later start is answered from there (the dialog's loop) or right after.
    m_instanceServer =
        new murivo::InstanceServer(m_instanceFd, m_instanceAddress, [this](unsigned id) {
            if (m_pMainWnd != nullptr)
                m_pMainWnd->OnTrayCommand(id);
        });
    PutOnSessionBus();
    m_pMainWnd->OnCreate();
    // A user who saw no settings dialog at start and has nothing to rotate is told where to
    // choose the folders, once the start's scan has told whether there is anything.
    const auto showStartNotice = [this] {
        murivo::ShowStartNotice(m_pMainWnd->m_dataStore, m_pMainWnd->m_wallPaper, m_app.get(),
                                [this] {
                                    if (m_pMainWnd != nullptr)
                                        m_pMainWnd->OnTrayCommand(ID_TRAY_SETTINGS);
                                });
    };
    if (m_pMainWnd->IsScanning())
        QObject::connect(m_pMainWnd, &CMainFrame::listReady, m_app.get(), showStartNotice,
                         Qt::SingleShotConnection);
    else
        showStartNotice();
    // A user who saw no settings dialog at start and gets no icon would see nothing at all.
    if (!m_pMainWnd->m_dataStore.m_bSetupOnStart) {
        new murivo::TrayAbsenceNotice(
            [this] { return m_pMainWnd != nullptr && !m_pMainWnd->m_trayIcon.IsIconHidden(); },
            m_app.get());
    }
}

void CMurivoApp::PutOnSessionBus() {
    // Without a session bus, or with the name taken by a Murivo of another settings file, the
    // socket alone reaches this program.
    m_sessionBus = murivo::PublishOnSessionBus(
        [this](unsigned id) {
            if (m_pMainWnd != nullptr)
                m_pMainWnd->OnTrayCommand(id);
        },
        [this] { return m_pMainWnd == nullptr || m_pMainWnd->m_nTimerId == 0; },
        {[] { return CWallPaper::EachMonitor(); }, &SwitchEachMonitor}, m_app.get());
    if (m_sessionBus == nullptr)
        return;
    QObject::connect(m_pMainWnd, &CMainFrame::rotationStateChanged, m_app.get(),
                     [this] { m_sessionBus->OnRotationStateChanged(); });
}

void CMurivoApp::SwitchEachMonitor(bool on) {
    // Taken at the next change; the settings file keeps it for the next start.
    CWallPaper::SetEachMonitor(on);
    if (!murivo::PlatformSettings::SaveEachMonitor(murivo::ResolveIniPath(), on))
        std::cerr << "murivo: EachMonitor could not be written to the settings file\n";
}

bool CMurivoApp::RunWithoutWindow() {
    // Started by the component system: no frame, no icon, no rotation; a signal ends it.
    m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    m_signals = new murivo::SignalBridge(m_app.get());
    murivo::ReleaseTerminationSignals();
    QObject::connect(m_signals, &murivo::SignalBridge::terminationRequested, m_app.get(),
                     &QCoreApplication::quit);
    return true;
}
