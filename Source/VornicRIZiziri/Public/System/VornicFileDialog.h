// The operating system's open and save dialogs: the file-type filter of the dialog and the dialog
// service that shows it (a desktop dialog program, or one that tests install).
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

// The file-type pop-up of a dialog: pairs of a description and a pattern list ("*.jpg;*.png").
class VORNICRIZIZIRI_API FVornicFileDialogFilter
{
public:
	// Splits "Desc|Patterns|Desc|Patterns" at "|", dropping empty pieces; a single piece gets an
	// empty pattern list.
	static TArray<FString> SplitFileTypes(const FString& FileTypes);
	// No strings: every file type is allowed; otherwise one pop-up item per pair and pair 0 applies.
	void AddAllowedFileTypes(const TArray<FString>& Strings);
	// Applies pair Index: "*.*" allows every file, otherwise the listed extensions.
	void SetExtensionsAtIndex(int32 Index);
	int32 SelectedExtension() const { return Selected; }
	const TArray<FString>& GetPopUpItems() const { return PopUpItems; }
	// Extensions without "*" and "." (empty: every file type).
	const TArray<FString>& GetAllowedExtensions() const { return AllowedExtensions; }
	bool AllowsEveryFileType() const { return AllowedExtensions.Num() == 0; }
	int32 NumPairs() const { return AllowedFileTypes.Num() / 2; }
	const FString& PatternsAt(int32 Index) const;
	// The pair whose extensions include the file's (for dialogs that do not report their choice).
	int32 PairForFile(const FString& File) const;

private:
	TArray<FString> AllowedFileTypes;
	TArray<FString> PopUpItems;
	TArray<FString> AllowedExtensions;
	int32 Selected = 0;
};

struct FVornicFileDialogRequest
{
	bool bSave = false;
	bool bMultiple = false;
	FString Title;
	FString DefaultPath;
	FString DefaultFile;
	FVornicFileDialogFilter Filter;
};

struct FVornicFileDialogAnswer
{
	// Absolute paths, in the order the dialog gives them.
	TArray<FString> Files;
	// The file-type pair chosen in the dialog.
	int32 FilterIndex = 0;
};

// Shows a dialog and waits for it; false when the user cancelled or no dialog could be shown.
class VORNICRIZIZIRI_API IVornicFileDialogService
{
public:
	virtual ~IVornicFileDialogService() = default;
	virtual bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) = 0;
};

// The desktop's dialog program (zenity), started directly with an argument list.
class VORNICRIZIZIRI_API FVornicZenityFileDialog : public IVornicFileDialogService
{
public:
	// True when a display is set and the program is on the PATH.
	static bool IsAvailable();
	bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override;
	// The program's arguments for a request (exposed for tests).
	static FString BuildArguments(const FVornicFileDialogRequest& Request);
};

DECLARE_MULTICAST_DELEGATE(FVornicOnNoFileDialog);

namespace VornicFileDialog
{
	// The service dialogs use; when none is installed, the desktop's program when available.
	VORNICRIZIZIRI_API void SetService(TSharedPtr<IVornicFileDialogService> Service);
	VORNICRIZIZIRI_API TSharedPtr<IVornicFileDialogService> GetService();
	// Raised on the game thread when a dialog was asked for and none can be shown (no display, or
	// the desktop's dialog program is not installed), so that the user is told, not only the log.
	VORNICRIZIZIRI_API FVornicOnNoFileDialog& OnNoFileDialog();
	// The message keys of that notice.
	inline constexpr const TCHAR* NoFileDialogTitleKey = TEXT("NoFileDialogTitle");
	inline constexpr const TCHAR* NoFileDialogKey = TEXT("NoFileDialog");
}

class VORNICRIZIZIRI_API UVornicUtils
{
public:
	// TitleKey names the portal string-table entry shown as the title. Flag bit 0 allows several
	// files in an open dialog. True when the user confirmed; then the chosen paths (relative to the
	// program's folder, BaseDir, when they lie under it; forward slashes) are appended and
	// OutFilterIndex is set. A cancelled dialog leaves both untouched.
	static bool OpenFileDialog(bool bSave, const FString& TitleKey, const FString& DefaultPath, const FString& DefaultFile,
		const FString& FileTypes, uint32 Flags, TArray<FString>& OutFilenames, int32& OutFilterIndex);
	// The full path of a path OpenFileDialog gave. File access resolves relative paths against the
	// working folder, not the program's, so a chosen file is read or written by this path.
	static FString FullPathOfChosenFile(const FString& ChosenPath);
	// The platform dialog behind OpenFileDialog, with the title text itself.
	static bool MacFileDialog(bool bSave, const void* ParentWindowHandle, const FString& Title, const FString& DefaultPath,
		const FString& DefaultFile, const FString& FileTypes, uint32 Flags, TArray<FString>& OutFilenames, int32& OutFilterIndex);
};
