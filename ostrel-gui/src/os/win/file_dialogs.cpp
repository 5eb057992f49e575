// The Windows file dialogs (IFileOpenDialog, IFileSaveDialog), run modally on the calling
// thread, owned by its active window so they stay in front of it.
#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "core/fs_path.h"
#include "core/platform/win_error.h"
#include "os/file_dialogs.h"

namespace ostrel::gui::os {
namespace {

using core::platform::utf8_to_wide;
using core::platform::wide_to_utf8;

// Releases a COM interface at the end of its scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Hands out the slot for a creating call. A pointer already held is overwritten without Release,
  // so call it only on an empty ComPtr.
  T** put() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on this thread for one dialog; an already initialised apartment is used as it is.
class ComScope {
 public:
  // COM is started apartment-threaded, as the shell dialogs need, with OLE1 DDE turned off.
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    // Each successful CoInitializeEx is balanced here, including S_FALSE for an apartment that was
    // already initialised; a failed one is not.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE means the thread already runs another kind of apartment; the dialog is
  // still tried there, and no CoUninitialize follows.
  bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

// The wide texts of the filters stay alive while the dialog holds their pointers.
struct FilterSpecs {
  // names and patterns are filled completely before specs takes pointers into them, because
  // growing a vector of strings can move short strings' characters and leave earlier pointers
  // dangling.
  std::vector<std::wstring> names, patterns;
  std::vector<COMDLG_FILTERSPEC> specs;

  explicit FilterSpecs(const std::vector<FileFilter>& filters) {
    for (const FileFilter& f : filters) {
      std::string pattern;
      // Extensions png and jpg give *.png;*.jpg; a filter with no extensions gets *.*.
      for (const std::string& ext : f.extensions) pattern += (pattern.empty() ? "*." : ";*.") + ext;
      names.push_back(utf8_to_wide(f.name));
      patterns.push_back(utf8_to_wide(pattern.empty() ? std::string("*.*") : pattern));
    }
    for (size_t i = 0; i < names.size(); ++i) specs.push_back({names[i].c_str(), patterns[i].c_str()});
  }
};

// Only items with a file-system path give a result; the text from GetDisplayName is freed with
// CoTaskMemFree once it is converted.
std::optional<std::filesystem::path> path_of(IShellItem* item) {
  PWSTR name = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || name == nullptr) return std::nullopt;
  const std::string utf8 = wide_to_utf8(name);
  CoTaskMemFree(name);
  return core::path_from_utf8(utf8);
}

bool prepare(IFileDialog* dialog, const std::vector<FileFilter>& filters, const FilterSpecs& specs,
             FILEOPENDIALOGOPTIONS extra) {
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options))) return false;
  // The dialog's own options are kept and the extra ones added. FOS_FORCEFILESYSTEM allows only
  // real files, and FOS_NOCHANGEDIR leaves the process's current directory as it was.
  if (FAILED(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | extra))) return false;
  if (!filters.empty()) {
    // The dialog keeps pointers into specs, which stays in scope in the calling function until
    // after Show returns.
    if (FAILED(dialog->SetFileTypes(static_cast<UINT>(specs.specs.size()), specs.specs.data()))) return false;
    dialog->SetFileTypeIndex(1);  // the first filter, counted from 1
  }
  return true;
}

class WindowsFileDialogs final : public FileDialogs {
 public:
  // Single selection gives at most one path; the first is taken.
  std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>& filters) override {
    auto picked = open(filters, false);
    if (picked.empty()) return std::nullopt;
    return picked.front();
  }

  std::vector<std::filesystem::path> open_files(const std::vector<FileFilter>& filters) override {
    return open(filters, true);
  }

  std::optional<std::filesystem::path> save_file(std::string_view suggested_name,
                                                 const std::vector<FileFilter>& filters) override {
    // COM stays initialised for the whole dialog run and is released on every return path.
    ComScope com;
    if (!com.usable()) return std::nullopt;
    ComPtr<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()))))
      return std::nullopt;
    const FilterSpecs specs(filters);
    // The user is asked before an existing file is overwritten, and the folder must exist.
    if (!prepare(dialog.get(), filters, specs, FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST)) return std::nullopt;
    if (!suggested_name.empty()) dialog->SetFileName(utf8_to_wide(std::string(suggested_name)).c_str());
    // The extension of the chosen filter is added when the user types a bare name.
    if (!filters.empty() && !filters.front().extensions.empty())
      dialog->SetDefaultExtension(utf8_to_wide(filters.front().extensions.front()).c_str());
    if (FAILED(dialog->Show(GetActiveWindow()))) return std::nullopt;  // cancelled included
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put()))) return std::nullopt;
    return path_of(item.get());
  }

 private:
  // Shared by open_file and open_files; every failure, cancelling included, gives an empty list.
  static std::vector<std::filesystem::path> open(const std::vector<FileFilter>& filters, bool multiple) {
    std::vector<std::filesystem::path> out;
    ComScope com;
    if (!com.usable()) return out;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()))))
      return out;
    const FilterSpecs specs(filters);
    const FILEOPENDIALOGOPTIONS extra = FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST |
                                        (multiple ? static_cast<FILEOPENDIALOGOPTIONS>(FOS_ALLOWMULTISELECT) : 0);
    if (!prepare(dialog.get(), filters, specs, extra)) return out;
    if (FAILED(dialog->Show(GetActiveWindow()))) return out;  // cancelled included
    ComPtr<IShellItemArray> items;
    if (FAILED(dialog->GetResults(items.put()))) return out;
    DWORD count = 0;
    if (FAILED(items->GetCount(&count))) return out;
    for (DWORD i = 0; i < count; ++i) {
      ComPtr<IShellItem> item;
      // An item that cannot be fetched or has no file-system path is skipped, so fewer paths than
      // were selected may come back.
      if (FAILED(items->GetItemAt(i, item.put()))) continue;
      if (auto p = path_of(item.get())) out.push_back(std::move(*p));
    }
    return out;
  }
};

}  // namespace

// Each call gives a new dialog object; the object holds no state between calls.
std::shared_ptr<FileDialogs> make_system_file_dialogs() { return std::make_shared<WindowsFileDialogs>(); }

}  // namespace ostrel::gui::os
