#include "platform/linux/X11RootWallpaper.h"

#include "platform/PictureFolderScan.h"
#include "platform/linux/X11RootWallpaperPicture.h"
#include "platform/linux/X11RootWallpaperWorker.h"

#include <QFile>
#include <QLoggingCategory>
#include <QObject>

#include <iostream>
#include <utility>

Q_LOGGING_CATEGORY(lcX11Wallpaper, "murivo.wallpaper.x11", QtCriticalMsg)

namespace murivo {
namespace {

QString Shown(const std::filesystem::path& picture) {
    return QFile::decodeName(picture.c_str());
}

} // namespace

X11RootWallpaper::X11RootWallpaper(std::string displayName, MonitorLayout monitors)
    : m_displayName(std::move(displayName)), m_monitors(std::move(monitors)),
      m_context(std::make_unique<QObject>()), m_worker(std::make_unique<X11RootWallpaperWorker>()) {
}

X11RootWallpaper::~X11RootWallpaper() {
    // The worker first: nothing may queue a result for this object once it is gone.
    m_worker.reset();
}

bool X11RootWallpaper::SetResultHandler(ResultHandler handler) {
    m_handler = std::move(handler);
    return true;
}

std::optional<std::filesystem::path> X11RootWallpaper::PreparedPicture() {
    CollectAhead();
    if (!m_prepared) {
        return std::nullopt;
    }
    return m_prepared->Path();
}

void X11RootWallpaper::CollectAhead() {
    std::optional<Ready> ready;
    {
        std::lock_guard lock(m_readyMutex);
        ready.swap(m_readyAhead);
    }
    if (ready) {
        Deliver(ready->ticket, std::move(ready->prepared), ready->why, ready->outcome);
    }
}

std::optional<X11RootWallpaper::Ready> X11RootWallpaper::Want(std::uint64_t ticket) {
    std::lock_guard lock(m_readyMutex);
    m_wantedTicket = ticket;
    std::optional<Ready> ready;
    if (m_readyAhead && m_readyAhead->ticket == ticket) {
        ready.swap(m_readyAhead);
    }
    return ready;
}

void X11RootWallpaper::Supersede() {
    CollectAhead();
    if (m_wanted) {
        Report(m_wanted->path, SetResult::kSuperseded);
        m_wanted.reset();
        m_worker->Cancel(X11RootWallpaperWorker::Kind::kShow);
    }
}

bool X11RootWallpaper::ApplyEach(const std::vector<MonitorPicture>& pictures) {
    Supersede();
    const std::vector<Monitor> layout = m_monitors();
    std::vector<PlacedPicture> placed;
    for (const MonitorPicture& each : pictures) {
        if (!IdentityOf(each.picture)) {
            qCWarning(lcX11Wallpaper) << "not a readable regular file:" << Shown(each.picture);
            return false;
        }
        for (const Monitor& monitor : layout) {
            if (monitor.name == each.monitor)
                placed.push_back({monitor, each.picture});
        }
    }
    if (placed.empty()) {
        return false;
    }
    // What was prepared ahead is one picture for all monitors: not this.
    m_prepared.reset();
    if (m_ahead) {
        m_ahead.reset();
        m_worker->Cancel(X11RootWallpaperWorker::Kind::kAhead);
    }
    const std::filesystem::path first = placed.front().picture;
    m_wanted = Preparation{first, Submit(true, first, placed), placed};
    return true;
}

bool X11RootWallpaper::Apply(const std::filesystem::path& picture) {
    Supersede();
    const std::optional<PictureIdentity> identity = IdentityOf(picture);
    if (!identity) {
        qCWarning(lcX11Wallpaper) << "not a readable regular file:" << Shown(picture);
        return false;
    }
    if (IsRefused(picture, *identity)) {
        return AnswerRefused(picture);
    }
    if (m_prepared && m_prepared->Path() == picture && m_prepared->Identity() == *identity) {
        if (const std::optional<bool> shown = PublishPrepared()) {
            return *shown;
        }
    }
    // Another picture, or an outdated copy of this one: one prepared picture at most.
    qCDebug(lcX11Wallpaper) << "not prepared ahead:" << Shown(picture);
    m_prepared.reset();
    if (m_ahead && m_ahead->path == picture) {
        // Already on its way: shown as soon as it is ready.
        m_wanted = std::move(m_ahead);
        m_ahead.reset();
        m_worker->PromoteAhead();
        // Finished since CollectAhead above, or to be delivered as soon as it is.
        if (std::optional<Ready> ready = Want(m_wanted->ticket)) {
            Deliver(ready->ticket, std::move(ready->prepared), ready->why, ready->outcome);
        }
        return true;
    }
    if (m_ahead) {
        // Not what comes next after all; the next hint says what does.
        m_ahead.reset();
        m_worker->Cancel(X11RootWallpaperWorker::Kind::kAhead);
    }
    m_wanted = Preparation{picture, Submit(true, picture)};
    return true;
}

bool X11RootWallpaper::AnswerRefused(const std::filesystem::path& picture) {
    if (m_failedAhead == picture) {
        // Found out while it was prepared ahead: told as if it had just been tried.
        m_failedAhead.reset();
        Report(picture, SetResult::kFailed);
        return true;
    }
    // Said once already; the next change goes on with the next picture.
    qCDebug(lcX11Wallpaper) << "refused before:" << Shown(picture);
    return false;
}

std::optional<bool> X11RootWallpaper::PublishPrepared() {
    const std::filesystem::path picture = m_prepared->Path();
    std::string why;
    switch (m_prepared->Publish(why)) {
    case X11RootWallpaperPicture::Publication::kShown:
        qCDebug(lcX11Wallpaper) << "shown, prepared ahead:" << Shown(picture);
        WarnOnce(picture, m_prepared->Warning(), "shown as far as it goes");
        m_prepared.reset();
        Report(picture, SetResult::kShown);
        return true;
    case X11RootWallpaperPicture::Publication::kFailed:
        qCWarning(lcX11Wallpaper) << "cannot show" << Shown(picture) << ":" << why.c_str();
        m_prepared.reset();
        return false;
    case X11RootWallpaperPicture::Publication::kStale:
        qCDebug(lcX11Wallpaper) << why.c_str() << "- preparing" << Shown(picture) << "again";
        break;
    }
    return std::nullopt;
}

void X11RootWallpaper::Prefetch(const std::filesystem::path& picture) {
    CollectAhead();
    if (m_ahead && m_ahead->path == picture) {
        return;
    }
    if (const auto identity = IdentityOf(picture); identity && IsRefused(picture, *identity)) {
        return;
    }
    if (m_prepared && m_prepared->Path() == picture &&
        IdentityOf(picture) == m_prepared->Identity()) {
        return;
    }
    m_prepared.reset();
    m_failedAhead.reset();
    m_ahead = Preparation{picture, Submit(false, picture)};
}

std::uint64_t X11RootWallpaper::Submit(bool show, const std::filesystem::path& picture,
                                       const std::vector<PlacedPicture>& each) {
    const std::uint64_t ticket = ++m_lastTicket;
    if (show) {
        Want(ticket);
    }
    QObject* context = m_context.get();
    m_worker->Submit(
        show ? X11RootWallpaperWorker::Kind::kShow : X11RootWallpaperWorker::Kind::kAhead,
        [this, context, ticket, picture, each,
         display = m_displayName](const std::atomic<bool>& cancelled) {
            std::string why;
            X11RootWallpaperPicture::Outcome outcome;
            // Shared only to travel through the queue; Deliver takes it over.
            auto prepared = std::make_shared<std::unique_ptr<X11RootWallpaperPicture>>(
                X11RootWallpaperPicture::Prepare(display, picture, cancelled, why, &outcome, each));
            if (cancelled) {
                return;
            }
            {
                std::lock_guard lock(m_readyMutex);
                if (ticket != m_wantedTicket) {
                    m_readyAhead = Ready{ticket, std::move(*prepared), why, outcome};
                    return;
                }
            }
            QMetaObject::invokeMethod(
                context,
                [this, ticket, prepared, why, outcome] {
                    Deliver(ticket, std::move(*prepared), why, outcome);
                },
                Qt::QueuedConnection);
        });
    return ticket;
}

void X11RootWallpaper::Deliver(std::uint64_t ticket,
                               std::unique_ptr<X11RootWallpaperPicture> prepared,
                               const std::string& why,
                               const X11RootWallpaperPicture::Outcome& outcome) {
    if (m_wanted && m_wanted->ticket == ticket) {
        const std::filesystem::path path = m_wanted->path;
        if (!prepared) {
            qCWarning(lcX11Wallpaper) << "cannot show" << Shown(path) << ":" << why.c_str();
            // Of a picture per monitor, any one may have failed: none is refused for it.
            if (outcome.failure == X11RootWallpaperPicture::Failure::kPicture &&
                m_wanted->each.empty()) {
                Refuse(path, why, outcome.identity);
            }
            m_wanted.reset();
            Report(path, SetResult::kFailed);
            return;
        }
        if (IdentityOf(path) != prepared->Identity()) {
            // Changed on disk while it was being prepared.
            m_wanted->ticket = Submit(true, path, m_wanted->each);
            return;
        }
        ShowPrepared(std::move(prepared));
        return;
    }
    if (m_ahead && m_ahead->ticket == ticket) {
        const std::filesystem::path ticketPath = m_ahead->path;
        m_ahead.reset();
        if (!prepared) {
            qCDebug(lcX11Wallpaper) << "cannot prepare" << Shown(ticketPath) << ":" << why.c_str();
            if (outcome.failure == X11RootWallpaperPicture::Failure::kPicture) {
                Refuse(ticketPath, why, outcome.identity);
                m_failedAhead = ticketPath;
            }
            return;
        }
        m_prepared = std::move(prepared);
    }
    // Anything else was superseded while it was being prepared.
}

void X11RootWallpaper::ShowPrepared(std::unique_ptr<X11RootWallpaperPicture> prepared) {
    const std::filesystem::path path = m_wanted->path;
    std::string why;
    switch (prepared->Publish(why)) {
    case X11RootWallpaperPicture::Publication::kShown:
        m_wanted.reset();
        WarnOnce(path, prepared->Warning(), "shown as far as it goes");
        Report(path, SetResult::kShown);
        break;
    case X11RootWallpaperPicture::Publication::kFailed:
        m_wanted.reset();
        qCWarning(lcX11Wallpaper) << "cannot show" << Shown(path) << ":" << why.c_str();
        Report(path, SetResult::kFailed);
        break;
    case X11RootWallpaperPicture::Publication::kStale:
        m_wanted->ticket = Submit(true, path, m_wanted->each);
        break;
    }
}

void X11RootWallpaper::Refuse(const std::filesystem::path& picture, const std::string& why,
                              const PictureIdentity& identity) {
    m_refused[picture] = identity;
    WarnOnce(picture, why, "skipped");
}

bool X11RootWallpaper::IsRefused(const std::filesystem::path& picture,
                                 const PictureIdentity& identity) const {
    const auto refused = m_refused.find(picture);
    return refused != m_refused.end() && refused->second == identity;
}

void X11RootWallpaper::WarnOnce(const std::filesystem::path& picture, const std::string& why,
                                const char* outcome) {
    if (why.empty() || !m_warned.insert(picture).second) {
        return;
    }
    std::cerr << "murivo: " << PathForTerminal(picture) << ": " << why << "; " << outcome
              << std::endl;
}

void X11RootWallpaper::Report(const std::filesystem::path& picture, SetResult result) {
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, picture, result] {
            if (m_handler) {
                m_handler(picture, result);
            }
        },
        Qt::QueuedConnection);
}

} // namespace murivo
