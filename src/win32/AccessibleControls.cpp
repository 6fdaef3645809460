#include "win32/AccessibleControls.h"

#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

namespace {

// The interface and the calls of the accessibility library that the program uses, declared here
// and looked up when first needed.
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const CLSID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const IID kIAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// The live setting of an element (its values: off, polite, assertive).
const GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kAssertive = 2;
// The event of a live region's change (the SDK of some compilers lacks it).
constexpr DWORD kLiveRegionChanged = 0x8019;
constexpr UINT_PTR kSubclassId = 0x4E414D45;  // "NAME"

using CreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

struct Library {
    CreateStd createStd = nullptr;
    FromObject fromObject = nullptr;
};

const Library& Oleacc() {
    static const Library library = [] {
        Library l;
        if (HMODULE dll = ::LoadLibraryW(L"oleacc.dll")) {
            l.createStd = reinterpret_cast<CreateStd>(
                reinterpret_cast<void*>(::GetProcAddress(dll, "CreateStdAccessibleObject")));
            l.fromObject = reinterpret_cast<FromObject>(
                reinterpret_cast<void*>(::GetProcAddress(dll, "LresultFromObject")));
        }
        return l;
    }();
    return library;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's accessible object of a control under the program's name for it; every other
// question goes to the system's object.
class NamedAccessible : public IAccessible {
public:
    NamedAccessible(IAccessible* inner, HWND control, std::wstring name)
        : inner_(inner), control_(control), name_(std::move(name)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The window and the children's enumeration are the system object's.
        return inner_->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
        return inner_->GetTypeInfo(i, l, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return inner_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v,
                                     EXCEPINFO* e, UINT* a) override {
        return inner_->Invoke(d, r, l, f, p, v, e, a);
    }

    // IAccessible: the name and the state are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return inner_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = ::SysAllocString(name_.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = inner_->get_accState(child, state);
        if (SUCCEEDED(result) && IsSelf(child) && state && state->vt == VT_I4 && ReadOnlyEdit()) {
            state->lVal |= STATE_SYSTEM_READONLY;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return inner_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return inner_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** d) override { return inner_->get_accChild(c, d); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return inner_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
        return inner_->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return inner_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return inner_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return inner_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return inner_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return inner_->get_accFocus(f); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return inner_->get_accSelection(s); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return inner_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return inner_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return inner_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
        return inner_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return inner_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return inner_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return inner_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return inner_->put_accValue(c, v); }

private:
    ~NamedAccessible() { inner_->Release(); }

    bool ReadOnlyEdit() const {
        wchar_t kind[16] = {};
        ::GetClassNameW(control_, kind, 16);
        return ::lstrcmpiW(kind, L"EDIT") == 0 &&
               (::GetWindowLongPtrW(control_, GWL_STYLE) & ES_READONLY) != 0;
    }

    LONG refs_ = 1;
    IAccessible* inner_;
    HWND control_;
    std::wstring name_;
};

LRESULT CALLBACK Named(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                       DWORD_PTR data) {
    const auto* name = reinterpret_cast<const std::wstring*>(data);
    switch (message) {
        case WM_GETOBJECT:
            if (static_cast<LONG>(lParam) == OBJID_CLIENT && Oleacc().createStd &&
                Oleacc().fromObject) {
                IAccessible* inner = nullptr;
                if (SUCCEEDED(Oleacc().createStd(control, OBJID_CLIENT, kIAccessible,
                                                 reinterpret_cast<void**>(&inner))) &&
                    inner) {
                    auto* named = new NamedAccessible(inner, control, *name);
                    const LRESULT result = Oleacc().fromObject(kIAccessible, wParam, named);
                    named->Release();
                    return result;
                }
            }
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(control, &Named, kSubclassId);
            delete name;
            break;
        default:
            break;
    }
    return ::DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void NameForScreenReader(HWND control, const std::string& name) {
    if (!control) return;
    auto* kept = new std::wstring(WideFromUtf8(name));
    if (!::SetWindowSubclass(control, &Named, kSubclassId, reinterpret_cast<DWORD_PTR>(kept))) {
        delete kept;
    }
}

void MarkLiveRegion(HWND control) {
    if (!control) return;
    // The annotation service is a COM object of the window's thread.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return;
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(::CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     kIAccPropServices, reinterpret_cast<void**>(&services))) &&
        services) {
        VARIANT live;
        ::VariantInit(&live);
        live.vt = VT_I4;
        live.lVal = kAssertive;
        services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                              kLiveSettingProperty, live);
        services->Release();
    }
}

void AnnounceLiveRegion(HWND control) {
    if (!control) return;
    ::NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
    // Readers that do not follow live regions hear the new value of the box.
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}
