#include "platform/windows/ActiveDesktopWallpaper.h"

// IActiveDesktop needs the internet headers first.
#include <windows.h>
#include <wininet.h>

#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>

namespace murivo {
namespace {

enum class DesktopAnswer { kApplied, kRefused, kUnavailable };

// COM for this call, unless the thread already has it (then in whatever apartment it chose).
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

DesktopAnswer ApplyThroughActiveDesktop(const std::wstring& picture) {
    IActiveDesktop* desktop = nullptr;
    HRESULT created = CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_ALL, IID_IActiveDesktop,
                                       reinterpret_cast<void**>(&desktop));
    if (created != S_OK) {
        if (desktop != nullptr)
            desktop->Release();
        return DesktopAnswer::kUnavailable;
    }
    BSTR path = SysAllocString(picture.c_str());
    if (path == nullptr) {
        desktop->Release();
        return DesktopAnswer::kRefused;
    }
    DesktopAnswer answer = DesktopAnswer::kRefused;
    HRESULT set = desktop->SetWallpaper(path, 0);
    if (set == S_OK) {
        HRESULT applied = desktop->ApplyChanges(AD_APPLY_ALL);
        answer = applied == E_NOTIMPL ? DesktopAnswer::kUnavailable : DesktopAnswer::kApplied;
    } else if (set == E_NOTIMPL) {
        answer = DesktopAnswer::kUnavailable;
    }
    SysFreeString(path);
    desktop->Release();
    return answer;
}

} // namespace

bool ActiveDesktopWallpaper::Apply(const std::filesystem::path& picture) {
    m_lastRoute = Route::kNone;
    if (picture.empty())
        return false;
    const std::wstring path = picture.wstring();
    DesktopAnswer answer;
    {
        ComScope com;
        answer = ApplyThroughActiveDesktop(path);
    }
    if (answer != DesktopAnswer::kUnavailable) {
        m_lastRoute = Route::kActiveDesktop;
        return answer == DesktopAnswer::kApplied;
    }
    m_lastRoute = Route::kSystemParameter;
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()),
                                 SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE) != FALSE;
}

} // namespace murivo
