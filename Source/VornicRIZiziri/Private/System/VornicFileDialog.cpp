/*
 * Shows a file chooser through an installed service or, failing that, the zenity program, and
 * hands the chosen paths back relative. MacFileDialog turns its arguments into a request, whose
 * filter splits the type string into label and pattern pairs, then runs the service and converts
 * the answer. The zenity service writes the request as command-line arguments and reads the paths
 * from the program's output. The installed service is shared state behind a mutex. When neither
 * service can be had, an event is broadcast and the call returns false.
 */
#include "System/VornicFileDialog.h"

#include "Framework/Application/SlateApplication.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "System/VornicRIZiziriGlobals.h"

#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogVornicFileDialog, Log, All);

namespace
{
	// Guards GService; hold it for every read or replacement of the pointer.
	std::mutex GServiceMutex;
	TSharedPtr<IVornicFileDialogService> GService;

	// Trims stars, dots and spaces from both ends only: "*.jpg" gives "jpg", "*.tar.gz" gives
	// "tar.gz", and "*.*" gives an empty string.
	FString StripPatternEnds(const FString& Piece)
	{
		int32 Start = 0;
		int32 End = Piece.Len();
		auto IsTrim = [](TCHAR C) { return C == TCHAR('*') || C == TCHAR('.') || C == TCHAR(' '); };
		while (Start < End && IsTrim(Piece[Start]))
		{
			++Start;
		}
		while (End > Start && IsTrim(Piece[End - 1]))
		{
			--End;
		}
		return Piece.Mid(Start, End - Start);
	}

	// Arguments are split like quoted words; quotes and backslashes inside a value are left out so
	// that a value stays one argument.
	FString Quoted(const FString& Value)
	{
		FString Clean;
		for (const TCHAR C : Value)
		{
			// Control characters such as line breaks are dropped along with quotes and
			// backslashes.
			if (C != TCHAR('"') && C != TCHAR('\\') && C >= TCHAR(0x20))
			{
				Clean.AppendChar(C);
			}
		}
		return TEXT("\"") + Clean + TEXT("\"");
	}

	bool IsOnPath(const FString& Program)
	{
		const FString Path = FPlatformMisc::GetEnvironmentVariable(TEXT("PATH"));
		TArray<FString> Folders;
		Path.ParseIntoArray(Folders, TEXT(":"), true);
		for (const FString& Folder : Folders)
		{
			if (IFileManager::Get().FileExists(*FPaths::Combine(Folder, Program)))
			{
				return true;
			}
		}
		return false;
	}
}

// Labels and patterns alternate: "Images|*.png;*.jpg|All|*.*" becomes four strings, that is two
// pairs. A lone label gets an empty pattern as its partner.
TArray<FString> FVornicFileDialogFilter::SplitFileTypes(const FString& FileTypes)
{
	TArray<FString> Strings;
	FileTypes.ParseIntoArray(Strings, TEXT("|"), true);
	if (Strings.Num() == 1)
	{
		Strings.Add(FString());
	}
	return Strings;
}

void FVornicFileDialogFilter::AddAllowedFileTypes(const TArray<FString>& Strings)
{
	AllowedFileTypes = Strings;
	// Pads an odd list, so three strings become four and the last label still has a pattern slot.
	if (AllowedFileTypes.Num() % 2 == 1)
	{
		AllowedFileTypes.Add(FString());
	}
	PopUpItems.Reset();
	AllowedExtensions.Reset();
	Selected = 0;
	if (AllowedFileTypes.Num() == 0)
	{
		return;
	}
	for (int32 i = 0; i < AllowedFileTypes.Num(); i += 2)
	{
		PopUpItems.Add(AllowedFileTypes[i]);
	}
	// The first pair is selected at the start, which also fills AllowedExtensions.
	SetExtensionsAtIndex(0);
}

const FString& FVornicFileDialogFilter::PatternsAt(int32 Index) const
{
	// The function returns a reference, so the fallback has to outlive the call.
	static const FString Empty;
	// Patterns sit at the odd places: pair 0 is at 1, pair 1 at 3.
	const int32 At = 2 * Index + 1;
	return AllowedFileTypes.IsValidIndex(At) ? AllowedFileTypes[At] : Empty;
}

void FVornicFileDialogFilter::SetExtensionsAtIndex(int32 Index)
{
	// An index out of range leaves the earlier selection and its extensions as they were.
	if (Index < 0 || Index >= NumPairs())
	{
		return;
	}
	Selected = Index;
	AllowedExtensions.Reset();
	const FString& Patterns = PatternsAt(Index);
	if (Patterns == TEXT("*.*"))
	{
		return;
	}
	TArray<FString> Pieces;
	Patterns.ParseIntoArray(Pieces, TEXT(";"), true);
	for (const FString& Piece : Pieces)
	{
		const FString Extension = StripPatternEnds(Piece);
		if (!Extension.IsEmpty())
		{
			AllowedExtensions.Add(Extension);
		}
	}
}

// Finds the first pair that names the file's extension, ignoring case, and falls back to the
// selected pair. With "All|*.*|Images|*.png", photo.PNG gives pair 1.
int32 FVornicFileDialogFilter::PairForFile(const FString& File) const
{
	const FString Extension = FPaths::GetExtension(File);
	for (int32 Pair = 0; Pair < NumPairs(); ++Pair)
	{
		const FString& Patterns = PatternsAt(Pair);
		if (Patterns == TEXT("*.*"))
		{
			// A catch-all pair would fit any file and hide a more exact pair after it.
			continue;
		}
		TArray<FString> Pieces;
		Patterns.ParseIntoArray(Pieces, TEXT(";"), true);
		for (const FString& Piece : Pieces)
		{
			if (StripPatternEnds(Piece).Equals(Extension, ESearchCase::IgnoreCase))
			{
				return Pair;
			}
		}
	}
	return Selected;
}

bool FVornicZenityFileDialog::IsAvailable()
{
	// Either an X11 or a Wayland display will do; without one the program could not open a window.
	const bool bDisplay = !FPlatformMisc::GetEnvironmentVariable(TEXT("DISPLAY")).IsEmpty() ||
		!FPlatformMisc::GetEnvironmentVariable(TEXT("WAYLAND_DISPLAY")).IsEmpty();
	return bDisplay && IsOnPath(TEXT("zenity"));
}

FString FVornicZenityFileDialog::BuildArguments(const FVornicFileDialogRequest& Request)
{
	FString Args = TEXT("--file-selection");
	if (Request.bSave)
	{
		Args += TEXT(" --save --confirm-overwrite");
	}
	else if (Request.bMultiple)
	{
		// Run splits the output on this same character, so the two must change together.
		Args += TEXT(" --multiple --separator=\"|\"");
	}
	Args += TEXT(" --title=") + Quoted(Request.Title);
	// A start folder this system cannot use (callers pass a drive-root placeholder, "|:/") opens the
	// dialog in the user's home folder; given as it is, the dialog would open on its recent files.
	const FString StartFolder = Request.DefaultPath.StartsWith(TEXT("/")) ? Request.DefaultPath : FString(FPlatformProcess::UserHomeDir());
	if (!StartFolder.IsEmpty() || !Request.DefaultFile.IsEmpty())
	{
		FString Start = StartFolder;
		// The closing slash marks the start path as a folder, and it also joins "/data" and
		// "a.png" into "/data/a.png".
		if (!Start.IsEmpty() && !Start.EndsWith(TEXT("/")))
		{
			Start += TEXT("/");
		}
		Args += TEXT(" --filename=") + Quoted(Start + Request.DefaultFile);
	}
	// The selected pair first, so that it applies when the dialog opens.
	const FVornicFileDialogFilter& Filter = Request.Filter;
	for (int32 k = 0; k < Filter.NumPairs(); ++k)
	{
		// Moves the selected pair to the front and keeps the others in order. With four pairs and
		// pair 2 selected, k = 0, 1, 2, 3 gives pairs 2, 0, 1, 3.
		const int32 Pair = (k == 0) ? Filter.SelectedExtension() : (k <= Filter.SelectedExtension() ? k - 1 : k);
		FString Patterns;
		const FString& List = Filter.PatternsAt(Pair);
		TArray<FString> Pieces;
		List.ParseIntoArray(Pieces, TEXT(";"), true);
		for (const FString& Piece : Pieces)
		{
			// zenity separates patterns by spaces, so "*.png;*.jpg" becomes "*.png *.jpg".
			Patterns += (Patterns.IsEmpty() ? TEXT("") : TEXT(" ")) + Piece.TrimStartAndEnd();
		}
		if (Patterns.IsEmpty())
		{
			Patterns = TEXT("*");
		}
		Args += TEXT(" --file-filter=") + Quoted(Filter.GetPopUpItems()[Pair] + TEXT(" | ") + Patterns);
	}
	return Args;
}

// Waits until the dialog program ends. A failed start or a nonzero return code, such as after a
// cancel, gives false and leaves OutAnswer untouched.
bool FVornicZenityFileDialog::Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer)
{
	int32 ReturnCode = -1;
	FString Output;
	if (!FPlatformProcess::ExecProcess(TEXT("zenity"), *BuildArguments(Request), &ReturnCode, &Output, nullptr) || ReturnCode != 0)
	{
		return false;
	}
	TArray<FString> Files;
	Output.TrimStartAndEnd().ParseIntoArray(Files, TEXT("|"), true);
	for (FString& File : Files)
	{
		File = File.TrimStartAndEnd();
	}
	Files.RemoveAll([](const FString& File) { return File.IsEmpty(); });
	OutAnswer.Files = Files;
	// The output holds paths only, not the filter in use, so the index is worked out from the
	// first file's extension.
	OutAnswer.FilterIndex = Files.Num() > 0 ? Request.Filter.PairForFile(Files[0]) : Request.Filter.SelectedExtension();
	return true;
}

namespace VornicFileDialog
{
// Passing null removes the installed service, and GetService goes back to looking for zenity.
void SetService(TSharedPtr<IVornicFileDialogService> Service)
{
	std::lock_guard<std::mutex> Guard(GServiceMutex);
	GService = MoveTemp(Service);
}

FVornicOnNoFileDialog& OnNoFileDialog()
{
	static FVornicOnNoFileDialog Event;
	return Event;
}

// The installed service wins. The lock covers only that check, so the search of PATH runs without
// it, and the zenity service is made anew on each call instead of being stored.
TSharedPtr<IVornicFileDialogService> GetService()
{
	{
		std::lock_guard<std::mutex> Guard(GServiceMutex);
		if (GService.IsValid())
		{
			return GService;
		}
	}
	if (FVornicZenityFileDialog::IsAvailable())
	{
		return MakeShared<FVornicZenityFileDialog>();
	}
	return nullptr;
}
}

bool UVornicUtils::OpenFileDialog(bool bSave, const FString& TitleKey, const FString& DefaultPath, const FString& DefaultFile,
	const FString& FileTypes, uint32 Flags, TArray<FString>& OutFilenames, int32& OutFilterIndex)
{
	const FString Title = VornicNewPortalLoc(*TitleKey, *TitleKey);
	// Headless: there is no game window to parent the dialog to.
	return MacFileDialog(bSave, nullptr, Title, DefaultPath, DefaultFile, FileTypes, Flags, OutFilenames, OutFilterIndex);
}

FString UVornicUtils::FullPathOfChosenFile(const FString& ChosenPath)
{
	if (ChosenPath.IsEmpty())
	{
		return FString();
	}
	// Chosen paths are handed out relative to the program's base folder, so the same base is used
	// to make them whole again.
	FString Full = FPaths::ConvertRelativePathToFull(FPlatformProcess::BaseDir(), ChosenPath);
	FPaths::NormalizeFilename(Full);
	return Full;
}

bool UVornicUtils::MacFileDialog(bool bSave, const void* /*ParentWindowHandle*/, const FString& Title, const FString& DefaultPath,
	const FString& DefaultFile, const FString& FileTypes, uint32 Flags, TArray<FString>& OutFilenames, int32& OutFilterIndex)
{
	// This reference keeps the service alive through Run even if SetService replaces it meanwhile.
	const TSharedPtr<IVornicFileDialogService> Service = VornicFileDialog::GetService();
	if (!Service.IsValid())
	{
		UE_LOG(LogVornicFileDialog, Warning, TEXT("No file dialog is available on this desktop"));
		VornicFileDialog::OnNoFileDialog().Broadcast();
		return false;
	}
	FVornicFileDialogRequest Request;
	Request.bSave = bSave;
	// The lowest bit of Flags asks for several files; a save request ignores it.
	Request.bMultiple = !bSave && (Flags & 1u) != 0;
	Request.Title = Title;
	Request.DefaultPath = DefaultPath;
	Request.DefaultFile = DefaultFile;
	Request.Filter.AddAllowedFileTypes(FVornicFileDialogFilter::SplitFileTypes(FileTypes));

	FVornicFileDialogAnswer Answer;
	const bool bChosen = Service->Run(Request, Answer);
	// The dialog is another program's window: keys and clicks the viewer's window got meanwhile
	// (an Enter typed while the pointer rested on the viewer) were meant for it. Left queued they
	// would press the focused button again and reopen the dialog.
	if (FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().DiscardPendingInput();
	}
	if (!bChosen)
	{
		return false;
	}
	// A save dialog gives one path, an open dialog without the multiple flag at most one.
	if ((bSave || !Request.bMultiple) && Answer.Files.Num() > 1)
	{
		Answer.Files.SetNum(1);
	}
	for (const FString& File : Answer.Files)
	{
		FString Path = IFileManager::Get().ConvertToRelativePath(*File);
		FPaths::NormalizeFilename(Path);
		// Paths are appended, so entries the caller already had stay in front. On a false return
		// neither output is changed.
		OutFilenames.Add(Path);
	}
	OutFilterIndex = Answer.FilterIndex;
	return true;
}
