#include "win32/PropertyFrame.h"

#include "com/Server.h"
#include "com/TaskMem.h"
#include "win32/Text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <atomic>

namespace win32 {

using com::HRESULT;

namespace {

// The site the frame gives each page: a dirty page turns Apply on.
class PageSite final : public IPropertyPageSite {
public:
    explicit PageSite(PropertyFrame::Impl *frame) : m_frame(frame) {}
    HRESULT QueryInterface(com::REFIID riid, void **ppv) override
    {
        if (!ppv)
            return com::E_POINTER;
        if (riid == com::IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = static_cast<IPropertyPageSite *>(this);
            AddRef();
            return com::S_OK;
        }
        *ppv = nullptr;
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++m_ref); }
    ULONG Release() override
    {
        long n = --m_ref;
        if (n == 0)
            delete this;
        return ULONG(n);
    }
    HRESULT OnStatusChange(DWORD flags) override;
    HRESULT GetLocaleID(LCID *id) override
    {
        if (!id)
            return com::E_POINTER;
        *id = 0x0409;
        return com::S_OK;
    }
    HRESULT GetPageContainer(com::IUnknown **ppUnk) override
    {
        if (ppUnk)
            *ppUnk = nullptr;
        return com::E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG *) override { return com::S_FALSE; }
    void Detach() { m_frame = nullptr; }

private:
    std::atomic<long> m_ref{1};
    PropertyFrame::Impl *m_frame;
};

} // namespace

struct PropertyFrame::Impl {
    std::u16string caption;
    std::vector<com::IUnknown *> objects;
    std::vector<com::CLSID> clsids;
    QWidget *owner = nullptr;

    struct Page {
        IPropertyPage *page = nullptr;
        PageSite *site = nullptr;
        std::u16string title;
        SIZE size{};
        QWidget *host = nullptr;
    };
    std::vector<Page> pages;
    QDialog *dialog = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *apply = nullptr;
    int current = -1;
    bool open = false;
    bool switching = false;

    void SetApplyEnabled(bool on)
    {
        if (apply)
            apply->setEnabled(on);
    }

    HRESULT Activate(int index)
    {
        Page &p = pages[std::size_t(index)];
        RECT r{0, 0, p.size.cx, p.size.cy};
        HRESULT hr = p.page->Activate(WindowFromWidget(p.host), &r, TRUE);
        if (com::SUCCEEDED(hr))
            current = index;
        return hr;
    }

    void Close()
    {
        if (!open)
            return;
        open = false;
        if (current >= 0)
            pages[std::size_t(current)].page->Deactivate();
        current = -1;
        for (Page &p : pages) {
            p.page->SetObjects(0, nullptr);
            p.page->SetPageSite(nullptr);
            p.site->Detach();
            p.site->Release();
            p.page->Release();
        }
        pages.clear();
        if (dialog) {
            dialog->hide();
            dialog->deleteLater();
            dialog = nullptr;
            tabs = nullptr;
            apply = nullptr;
        }
    }
};

HRESULT PageSite::OnStatusChange(DWORD flags)
{
    if (m_frame && (flags & PROPPAGESTATUS_DIRTY))
        m_frame->SetApplyEnabled(true);
    return com::S_OK;
}

PropertyFrame::PropertyFrame(std::u16string caption, std::vector<com::IUnknown *> objects,
                             std::vector<com::CLSID> pages, QWidget *owner)
    : d(std::make_unique<Impl>())
{
    d->caption = std::move(caption);
    d->objects = std::move(objects);
    d->clsids = std::move(pages);
    d->owner = owner;
}

PropertyFrame::~PropertyFrame() { d->Close(); }

HRESULT PropertyFrame::Open()
{
    if (d->open)
        return com::E_UNEXPECTED;
    auto *dialog = new QDialog(d->owner);
    dialog->setWindowTitle(QString::fromStdU16String(d->caption));
    auto *layout = new QVBoxLayout(dialog);
    auto *tabs = new QTabWidget(dialog);
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto *apply = new QPushButton(QStringLiteral("&Apply"), dialog);
    ok->setDefault(true);
    apply->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    d->dialog = dialog;
    d->tabs = tabs;
    d->apply = apply;
    d->open = true;

    for (const com::CLSID &clsid : d->clsids) {
        Impl::Page p;
        HRESULT hr = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                           reinterpret_cast<void **>(&p.page));
        if (com::FAILED(hr)) {
            d->Close();
            return hr;
        }
        p.site = new PageSite(d.get());
        d->pages.push_back(p);
        Impl::Page &page = d->pages.back();
        page.page->SetPageSite(page.site);
        hr = page.page->SetObjects(ULONG(d->objects.size()), d->objects.data());
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        if (com::SUCCEEDED(hr))
            hr = page.page->GetPageInfo(&info);
        if (com::FAILED(hr)) {
            d->Close();
            return hr;
        }
        page.title = info.pszTitle ? std::u16string(info.pszTitle) : std::u16string();
        page.size = info.size;
        com::CoTaskMemFree(info.pszTitle);
        com::CoTaskMemFree(info.pszDocString);
        com::CoTaskMemFree(info.pszHelpFile);
        page.host = new QWidget;
        page.host->setMinimumSize(int(info.size.cx), int(info.size.cy));
        tabs->addTab(page.host, QString::fromStdU16String(page.title));
    }
    if (!d->pages.empty()) {
        HRESULT hr = d->Activate(0);
        if (com::FAILED(hr)) {
            d->Close();
            return hr;
        }
    }
    QObject::connect(tabs, &QTabWidget::currentChanged, dialog, [this](int index) {
        if (!d->switching)
            SelectPage(index);
    });
    QObject::connect(ok, &QPushButton::clicked, dialog, [this] { Ok(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [this] { Cancel(); });
    QObject::connect(apply, &QPushButton::clicked, dialog, [this] { Apply(); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { Cancel(); });
    dialog->show();
    return com::S_OK;
}

int PropertyFrame::PageCount() const { return int(d->pages.size()); }
int PropertyFrame::CurrentPage() const { return d->current; }

std::u16string PropertyFrame::PageTitle(int index) const
{
    return index >= 0 && index < PageCount() ? d->pages[std::size_t(index)].title : std::u16string();
}

HRESULT PropertyFrame::SelectPage(int index)
{
    if (!d->open || index < 0 || index >= PageCount())
        return com::E_INVALIDARG;
    if (index == d->current)
        return com::S_OK;
    if (d->current >= 0)
        d->pages[std::size_t(d->current)].page->Deactivate();
    d->current = -1;
    d->switching = true;
    d->tabs->setCurrentIndex(index);
    d->switching = false;
    return d->Activate(index);
}

HWND PropertyFrame::ActivePageWindow() const
{
    if (d->current < 0)
        return nullptr;
    QWidget *host = d->pages[std::size_t(d->current)].host;
    for (QObject *child : host->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            if (HWND h = WindowFromWidget(w); h && GetParent(h) == WindowFromWidget(host))
                return h;
    return nullptr;
}

bool PropertyFrame::IsApplyEnabled() const { return d->apply && d->apply->isEnabled(); }

HRESULT PropertyFrame::Apply()
{
    if (!d->open)
        return com::E_UNEXPECTED;
    HRESULT result = com::S_OK;
    for (auto &p : d->pages)
        if (p.page->IsPageDirty() == com::S_OK) {
            HRESULT hr = p.page->Apply();
            if (com::FAILED(hr) && com::SUCCEEDED(result))
                result = hr;
        }
    d->SetApplyEnabled(false);
    return result;
}

void PropertyFrame::Ok()
{
    if (!d->open)
        return;
    Apply();
    if (d->dialog)
        d->dialog->accept();
    d->Close();
}

void PropertyFrame::Cancel()
{
    if (!d->open)
        return;
    d->Close();
}

bool PropertyFrame::IsOpen() const { return d->open; }
QDialog *PropertyFrame::Dialog() const { return d->dialog; }

int PropertyFrame::Exec()
{
    if (!d->open || !d->dialog)
        return 0;
    QDialog *dialog = d->dialog;
    dialog->hide();
    return dialog->exec();
}

HRESULT OleCreatePropertyFrame(HWND owner, UINT, UINT, com::LPCWSTR caption, ULONG cObjects, com::IUnknown **ppUnk,
                               ULONG cPages, const com::CLSID *pPageClsID, LCID, DWORD, void *)
{
    if ((cObjects && !ppUnk) || (cPages && !pPageClsID))
        return com::E_POINTER;
    PropertyFrame frame(caption ? caption : u"", std::vector<com::IUnknown *>(ppUnk, ppUnk + cObjects),
                        std::vector<com::CLSID>(pPageClsID, pPageClsID + cPages), WidgetOf(owner));
    HRESULT hr = frame.Open();
    if (com::FAILED(hr))
        return hr;
    frame.Exec();
    return com::S_OK;
}

HRESULT GetObjectPages(com::IUnknown *object, std::vector<com::CLSID> &pages)
{
    pages.clear();
    if (!object)
        return com::E_POINTER;
    ISpecifyPropertyPages *spp = nullptr;
    HRESULT hr = object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void **>(&spp));
    if (com::FAILED(hr))
        return hr;
    CAUUID list{};
    hr = spp->GetPages(&list);
    spp->Release();
    if (com::FAILED(hr))
        return hr;
    pages.assign(list.pElems, list.pElems + list.cElems);
    com::CoTaskMemFree(list.pElems);
    return com::S_OK;
}

} // namespace win32
