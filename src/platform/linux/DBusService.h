#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "platform/qt/SessionBusService.h"

namespace murivo {

// Murivo on the session bus (res/net.murivo.Murivo.xml): the tray menu's commands as methods,
// the picture on screen (its name to show, and its exact bytes as a file:// URI) and the paused
// state as properties, and a signal for each new picture. The adaptor generated from the XML
// calls the slots and reads the properties of this object.
class DBusService : public QObject, public ISessionBusService {
    Q_OBJECT
    Q_PROPERTY(QString Picture READ Picture)
    Q_PROPERTY(QString PictureUri READ PictureUri)
    Q_PROPERTY(bool Paused READ Paused)
    Q_PROPERTY(QMap<QString, QString> Pictures READ Pictures)
    Q_PROPERTY(bool EachMonitor READ EachMonitor WRITE SetEachMonitor)
public:
    static constexpr const char* kServiceName = "net.murivo.Murivo";
    static constexpr const char* kObjectPath = "/net/murivo/Murivo";
    static constexpr const char* kInterfaceName = "net.murivo.Murivo";

    // `command` carries out a tray menu command id; `paused` tells whether no rotation timer runs.
    DBusService(std::function<void(unsigned commandId)> command, std::function<bool()> paused,
                EachMonitorSwitch eachMonitor, QObject* parent = nullptr);

    // Puts the object and the name on the session bus; false when there is no bus or another
    // program (a Murivo of another settings file) has the name, which a warning then names.
    bool Register();

    QString Picture() const { return m_picture; }
    QString PictureUri() const { return m_pictureUri; }
    bool Paused() const { return m_paused(); }
    QMap<QString, QString> Pictures() const { return m_pictures; }
    bool EachMonitor() const { return m_eachMonitor.get(); }
    void SetEachMonitor(bool on);

    // A new picture is on screen.
    void OnPictureShown(const std::filesystem::path& picture) override;
    void OnPicturesShown(const QMap<QString, QString>& pictures) override;
    // The rotation was started or stopped; announced when the paused state really changed.
    void OnRotationStateChanged() override;

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void Settings();
    void Navigate();
    void Quit();

Q_SIGNALS:
    void PictureChanged(const QString& picture, const QString& uri);

private:
    void AnnounceProperty(const char* name, const QVariant& value);
    void AnnounceProperties(const QVariantMap& changed);
    void Run(unsigned commandId);

    std::function<void(unsigned)> m_command;
    std::function<bool()> m_paused;
    EachMonitorSwitch m_eachMonitor;
    QString m_picture;
    QString m_pictureUri;
    QMap<QString, QString> m_pictures;
    bool m_bLastPaused = true;
    bool m_bRegistered = false;
};

} // namespace murivo
