// GLib first: its headers use the word `signals`, which Qt may define as a keyword.
#define G_SETTINGS_ENABLE_BACKEND // for g_settings_backend_get_default
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#undef signals

#include "platform/linux/GSettingsWallpaper.h"

#include <QObject>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/linux/WallpaperLog.h"
#include "settings/AtomicFile.h"
#include "text/Utf8.h"

namespace murivo {
namespace {

struct SchemaKeys {
    const char* schemaId;
    const char* pictureKey;
    const char* darkPictureKey; // set too where the schema has it, or nullptr
    bool keyTakesUri;           // a file URI, else a plain path
    const char* name;
};

SchemaKeys KeysOf(GSettingsWallpaper::Variant variant) {
    switch (variant) {
    case GSettingsWallpaper::Variant::kCinnamon:
        return {"org.cinnamon.desktop.background", "picture-uri", nullptr, true, "cinnamon"};
    case GSettingsWallpaper::Variant::kMate:
        return {"org.mate.background", "picture-filename", nullptr, false, "mate"};
    case GSettingsWallpaper::Variant::kGnome:
        break;
    }
    return {"org.gnome.desktop.background", "picture-uri", "picture-uri-dark", true, "gnome"};
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaKeyUnref {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;
using CharPtr = std::unique_ptr<gchar, GFree>;

SchemaPtr LookupSchema(const char* id) {
    // Null when no schema is installed anywhere.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return nullptr;
    return SchemaPtr(g_settings_schema_source_lookup(source, id, TRUE));
}

// A key we may set with g_settings_set_string: present and of type string.
bool HasStringKey(GSettingsSchema* schema, const char* key) {
    if (!g_settings_schema_has_key(schema, key))
        return false;
    std::unique_ptr<GSettingsSchemaKey, SchemaKeyUnref> schemaKey(
        g_settings_schema_get_key(schema, key));
    return g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.get()),
                                G_VARIANT_TYPE_STRING);
}

// The memory and null backends take every value and keep none past this process.
bool BackendPersists() {
    GSettingsBackend* backend = g_settings_backend_get_default();
    const char* type = G_OBJECT_TYPE_NAME(backend);
    const bool persists = std::strcmp(type, "GMemorySettingsBackend") != 0 &&
                          std::strcmp(type, "GNullSettingsBackend") != 0;
    g_object_unref(backend);
    return persists;
}

// Sets a string key and checks that it took.
bool SetKey(GSettings* settings, const char* key, const std::string& value) {
    if (!g_settings_set_string(settings, key, value.c_str())) {
        qCWarning(lcWallpaperChoice) << "GSettings refused" << key << "(not writable)";
        return false;
    }
    return true;
}

bool ReadsBack(GSettings* settings, const char* key, const std::string& value) {
    CharPtr stored(g_settings_get_string(settings, key));
    return value == stored.get();
}

} // namespace

GSettingsWallpaper::GSettingsWallpaper(Variant variant, MonitorLayout monitors,
                                       ComposedPictureFiles files)
    : m_variant(variant), m_monitors(std::move(monitors)), m_files(std::move(files)),
      m_context(std::make_unique<QObject>()) {}

GSettingsWallpaper::~GSettingsWallpaper() {
    // Before the context goes: nothing may be queued for this object once it is gone.
    if (m_composing)
        m_composing->cancelled->store(true);
    if (m_composer.joinable())
        m_composer.join();
}

bool GSettingsWallpaper::SetResultHandler(ResultHandler handler) {
    m_handler = std::move(handler);
    return true;
}

void GSettingsWallpaper::Report(const std::filesystem::path& picture, SetResult result) {
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, picture, result] {
            if (m_handler)
                m_handler(picture, result);
        },
        Qt::QueuedConnection);
}

void GSettingsWallpaper::GiveWay() {
    if (!m_composing)
        return;
    m_composing->cancelled->store(true);
    Report(m_composing->first, SetResult::kSuperseded);
    m_composing.reset();
}

bool GSettingsWallpaper::IsAvailable(Variant variant) {
    const SchemaKeys keys = KeysOf(variant);
    SchemaPtr schema = LookupSchema(keys.schemaId);
    return schema && HasStringKey(schema.get(), keys.pictureKey);
}

bool GSettingsWallpaper::Apply(const std::filesystem::path& picture) {
    GiveWay();
    if (!SetPicture(picture))
        return false;
    // Back from a picture per monitor: the user's option, and no composed picture left.
    RestoreUsersOption();
    m_files.RemoveAllBut({});
    Report(picture, SetResult::kShown);
    return true;
}

bool GSettingsWallpaper::SetPicture(const std::filesystem::path& picture) {
    const SchemaKeys keys = KeysOf(m_variant);
    SchemaPtr schema = LookupSchema(keys.schemaId);
    if (!schema || !HasStringKey(schema.get(), keys.pictureKey)) {
        qCWarning(lcWallpaperChoice) << "GSettings schema" << keys.schemaId << "with key"
                                     << keys.pictureKey << "is not installed";
        return false;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(picture, error);
    if (error || full.empty())
        return false;

    std::string value;
    if (keys.keyTakesUri) {
        // Percent-encodes blanks, '#', non-ASCII and any bytes that are not UTF-8.
        CharPtr uri(g_filename_to_uri(full.c_str(), nullptr, nullptr));
        if (!uri)
            return false;
        value = uri.get();
    } else {
        const std::string& path = full.native();
        if (!IsUtf8(path)) {
            qCWarning(lcWallpaperChoice) << "MATE keeps the wallpaper as UTF-8 text; this path is"
                                         << "not UTF-8:" << QByteArray::fromStdString(path);
            return false;
        }
        value = path;
    }

    if (!BackendPersists()) {
        qCWarning(lcWallpaperChoice) << "GSettings has no persistent backend here (no dconf?)";
        return false;
    }
    SettingsPtr settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const bool setDark = keys.darkPictureKey && HasStringKey(schema.get(), keys.darkPictureKey);
    // Setting the value a key already holds is a no-op for GSettings and still succeeds.
    bool ok = SetKey(settings.get(), keys.pictureKey, value);
    if (ok && setDark)
        ok = SetKey(settings.get(), keys.darkPictureKey, value);
    g_settings_sync();
    // A backend that failed to store the change (dconf without its service) has reverted it by now.
    if (ok && !(ReadsBack(settings.get(), keys.pictureKey, value) &&
                (!setDark || ReadsBack(settings.get(), keys.darkPictureKey, value)))) {
        qCWarning(lcWallpaperChoice)
            << "GSettings did not keep" << keys.schemaId << keys.pictureKey;
        ok = false;
    }
    if (ok)
        qCInfo(lcWallpaperChoice) << "GSettings keeps" << keys.schemaId << keys.pictureKey
                                  << value.c_str();
    return ok;
}

namespace {

constexpr const char* kOptionsKey = "picture-options";
constexpr const char* kSpanned = "spanned";

SettingsPtr OpenSettings(const SchemaKeys& keys) {
    SchemaPtr schema = LookupSchema(keys.schemaId);
    if (!schema || !HasStringKey(schema.get(), kOptionsKey))
        return nullptr;
    return SettingsPtr(g_settings_new_full(schema.get(), nullptr, nullptr));
}

std::string GetString(GSettings* settings, const char* key) {
    CharPtr value(g_settings_get_string(settings, key));
    return value ? value.get() : "";
}

} // namespace

std::filesystem::path GSettingsWallpaper::HeldPicture() const {
    const SchemaKeys keys = KeysOf(m_variant);
    SettingsPtr settings = OpenSettings(keys);
    if (!settings)
        return {};
    const std::string held = GetString(settings.get(), keys.pictureKey);
    if (!keys.keyTakesUri)
        return held;
    CharPtr path(g_filename_from_uri(held.c_str(), nullptr, nullptr));
    return path ? std::filesystem::path(path.get()) : std::filesystem::path();
}

bool GSettingsWallpaper::SpanOverAllMonitors() {
    SettingsPtr settings = OpenSettings(KeysOf(m_variant));
    if (!settings) {
        qCWarning(lcWallpaperChoice) << "no picture-options to span a picture over the monitors";
        return false;
    }
    const std::string current = GetString(settings.get(), kOptionsKey);
    if (current == kSpanned)
        return true;
    // Kept in a file, so that a restart or a crash in between still gives it back.
    if (!WriteFileAtomically(m_files.Folder() / kOptionsKey, current)) {
        qCWarning(lcWallpaperChoice) << "cannot keep the user's picture-options" << current.c_str();
        return false;
    }
    return SetKey(settings.get(), kOptionsKey, kSpanned);
}

void GSettingsWallpaper::RestoreUsersOption() {
    const std::filesystem::path kept = m_files.Folder() / kOptionsKey;
    std::error_code error;
    if (m_files.Folder().empty() || !std::filesystem::is_regular_file(kept, error))
        return;
    std::ifstream in(kept);
    std::string option;
    std::getline(in, option);
    SettingsPtr settings = OpenSettings(KeysOf(m_variant));
    // Only while the desktop still spans: an option the user chose since then stays.
    if (settings && GetString(settings.get(), kOptionsKey) == kSpanned && !option.empty())
        SetKey(settings.get(), kOptionsKey, option);
    std::filesystem::remove(kept, error);
}

bool GSettingsWallpaper::ApplyEach(const std::vector<MonitorPicture>& pictures) {
    GiveWay();
    const std::vector<Monitor> layout = m_monitors();
    std::vector<PlacedPicture> placed;
    for (const MonitorPicture& each : pictures) {
        const auto monitor = std::find_if(layout.begin(), layout.end(),
                                          [&](const Monitor& m) { return m.name == each.monitor; });
        if (monitor != layout.end())
            placed.push_back({*monitor, each.picture});
    }
    if (placed.empty()) {
        qCWarning(lcWallpaperChoice) << "none of the monitors named is there now";
        return false;
    }
    // The one before has been told to stop: it ends at its next rows.
    if (m_composer.joinable())
        m_composer.join();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_composing = Composing{++m_lastTicket, pictures.front().picture, cancelled};
    m_composer = std::thread([this, placed, cancelled, ticket = m_composing->ticket,
                              context = m_context.get()] {
        std::string why;
        std::string jpeg = ComposeJpeg(placed, why, cancelled.get());
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(
            context, [this, ticket, jpeg = std::move(jpeg), why] { FinishEach(ticket, jpeg, why); },
            Qt::QueuedConnection);
    });
    return true;
}

void GSettingsWallpaper::FinishEach(std::uint64_t ticket, const std::string& jpeg,
                                    const std::string& why) {
    if (!m_composing || m_composing->ticket != ticket)
        return; // gave way to a later set, which said so
    const std::filesystem::path first = m_composing->first;
    m_composing.reset();
    if (jpeg.empty()) {
        qCWarning(lcWallpaperChoice) << "cannot compose the monitors' pictures:" << why.c_str();
        Report(first, SetResult::kFailed);
        return;
    }
    std::string writeWhy;
    const std::filesystem::path composed = m_files.Write(jpeg, HeldPicture(), writeWhy);
    if (composed.empty()) {
        qCWarning(lcWallpaperChoice) << "cannot write the composed picture:" << writeWhy.c_str();
        Report(first, SetResult::kFailed);
        return;
    }
    if (!SpanOverAllMonitors() || !SetPicture(composed)) {
        Report(first, SetResult::kFailed);
        return;
    }
    m_files.RemoveAllBut(composed);
    qCInfo(lcWallpaperChoice) << "a picture per monitor:" << composed.c_str();
    Report(first, SetResult::kShown);
}

std::string GSettingsWallpaper::Name() const {
    return KeysOf(m_variant).name;
}

} // namespace murivo
