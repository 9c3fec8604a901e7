// The file dialog: filter pairs and their extensions, flags, answers and cancelling, through a
// dialog service that the test answers.
#include <gtest/gtest.h>

#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "System/VornicFileDialog.h"

namespace
{
	// What OpenFileDialog makes of an absolute path the dialog returned.
	FString Returned(const TCHAR* Path)
	{
		// The result depends on the working directory, so expected paths go through the same two
		// steps as the real ones instead of being written out.
		FString Relative = IFileManager::Get().ConvertToRelativePath(Path);
		FPaths::NormalizeFilename(Relative);
		return Relative;
	}

	// Answers like a user would: picks a filter pair, then files.
	class FScriptedDialog : public IVornicFileDialogService
	{
	public:
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			// Copied before any pair is chosen, so Seen holds the request as OpenFileDialog built
			// it. The effect of a choice shows only in AllowedAfterChoice and in the answer's
			// index.
			Seen = Request;
			if (ChoosePair >= 0)
			{
				Request.Filter.SetExtensionsAtIndex(ChoosePair);
				AllowedAfterChoice = Request.Filter.GetAllowedExtensions();
			}
			// Cancelling comes after the pair choice and leaves OutAnswer empty, like a user who
			// switches the filter and then closes the dialog.
			if (!bConfirm)
			{
				return false;
			}
			OutAnswer.Files = Files;
			OutAnswer.FilterIndex = Request.Filter.SelectedExtension();
			return true;
		}
		FVornicFileDialogRequest Seen;
		TArray<FString> AllowedAfterChoice;
		TArray<FString> Files;
		// -1 leaves the filter on the pair the caller's request had selected.
		int32 ChoosePair = -1;
		bool bConfirm = true;
	};

	class FileDialogTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Dialog = MakeShared<FScriptedDialog>();
			VornicFileDialog::SetService(Dialog);
		}
		// The service is shared by the whole process, so the scripted one is taken out again after
		// each test.
		void TearDown() override { VornicFileDialog::SetService(nullptr); }
		TSharedPtr<FScriptedDialog> Dialog;
	};

	TEST_F(FileDialogTest, ChoosingTheSecondPairRefiltersAndReturnsItsIndex)
	{
		Dialog->ChoosePair = 1;
		Dialog->Files = {TEXT("/data/a.evrpackage")};
		TArray<FString> Files;
		int32 Index = -1;
		// The filter text alternates descriptions and patterns, here two pairs with indices 0 and
		// 1. The 0 before Files is the flags argument and asks for a single file.
		ASSERT_TRUE(UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT("/data"), TEXT(""),
			TEXT("VR Packages|*.vrpackage|Enterprise VR Packages|*.evrpackage"), 0, Files, Index));
		EXPECT_EQ(Dialog->Seen.Filter.GetPopUpItems(), TArray<FString>({TEXT("VR Packages"), TEXT("Enterprise VR Packages")}));
		// Before the choice only the first pair's extension is allowed. The list follows the
		// selected pair and is not a union of all pairs.
		EXPECT_EQ(Dialog->Seen.Filter.GetAllowedExtensions(), TArray<FString>({TEXT("vrpackage")}));
		EXPECT_EQ(Dialog->AllowedAfterChoice, TArray<FString>({TEXT("evrpackage")}));
		EXPECT_EQ(Index, 1);
		EXPECT_EQ(Files, TArray<FString>({Returned(TEXT("/data/a.evrpackage"))}));
		// The title key is looked up in the portal's texts.
		EXPECT_EQ(Dialog->Seen.Title, TEXT("Choose a file"));
	}

	TEST_F(FileDialogTest, FilterTexts)
	{
		struct FCase
		{
			const TCHAR* Types;
			TArray<FString> Items;
			TArray<FString> Allowed;
		};
		// Extensions come from the pattern, never from the description: the first case names jpeg
		// in its label but allows only jpg and png. "*.*" gives an empty list, which stands for
		// every type, and stray bars at either end are dropped.
		const FCase Cases[] = {
			{TEXT("jpg,jpeg,png Images|*.jpg;*.png"), {TEXT("jpg,jpeg,png Images")}, {TEXT("jpg"), TEXT("png")}},
			{TEXT(""), {}, {}},
			{TEXT("All|*.*"), {TEXT("All")}, {}},
			// A lone description gets an empty pattern list.
			{TEXT("Only a description"), {TEXT("Only a description")}, {}},
			{TEXT("||Models|*.vrsim||"), {TEXT("Models")}, {TEXT("vrsim")}},
		};
		for (const FCase& Case : Cases)
		{
			FVornicFileDialogFilter Filter;
			Filter.AddAllowedFileTypes(FVornicFileDialogFilter::SplitFileTypes(Case.Types));
			EXPECT_EQ(Filter.GetPopUpItems(), Case.Items) << TCHAR_TO_UTF8(Case.Types);
			EXPECT_EQ(Filter.GetAllowedExtensions(), Case.Allowed) << TCHAR_TO_UTF8(Case.Types);
			// The selected index is 0 even when the text gave no pairs, so callers get a valid
			// default.
			EXPECT_EQ(Filter.SelectedExtension(), 0);
		}
	}

	TEST_F(FileDialogTest, EmptyFilterAllowsEveryFileAndReturnsIndexZero)
	{
		Dialog->Files = {TEXT("/x/any.bin")};
		TArray<FString> Files;
		// Starts at 7 so that the 0 expected below must have been written by the call.
		int32 Index = 7;
		ASSERT_TRUE(UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT(""), TEXT(""), TEXT(""), 0, Files, Index));
		EXPECT_TRUE(Dialog->Seen.Filter.AllowsEveryFileType());
		EXPECT_EQ(Index, 0);
	}

	TEST_F(FileDialogTest, MultipleFlagDecidesHowManyFilesComeBack)
	{
		// The names are deliberately not in alphabetical order, so a sorted result would fail the
		// checks below.
		Dialog->Files = {TEXT("/x/b.vrpackage"), TEXT("/x/a.vrpackage")};
		TArray<FString> Single;
		int32 Index = 0;
		ASSERT_TRUE(UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT(""), TEXT(""), TEXT(""), 0, Single, Index));
		EXPECT_FALSE(Dialog->Seen.bMultiple);
		// The dialog answered with two files, but without the flag only the first is passed on.
		EXPECT_EQ(Single, TArray<FString>({Returned(TEXT("/x/b.vrpackage"))}));

		TArray<FString> Several = {TEXT("kept")};
		ASSERT_TRUE(UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT(""), TEXT(""), TEXT(""), 1, Several, Index));
		EXPECT_TRUE(Dialog->Seen.bMultiple);
		// Appended after what the caller had, in the dialog's order.
		EXPECT_EQ(Several, TArray<FString>({TEXT("kept"), Returned(TEXT("/x/b.vrpackage")), Returned(TEXT("/x/a.vrpackage"))}));
	}

	TEST_F(FileDialogTest, SaveReturnsOneNormalisedRelativePath)
	{
		const FString Working = FPaths::ConvertRelativePathToFull(TEXT("."));
		// The backslash must become a slash, and the second file must be dropped because a save
		// has one destination.
		Dialog->Files = {Working / TEXT("out\\export.vrpackage"), TEXT("/other/second")};
		TArray<FString> Files;
		int32 Index = 0;
		// Passes the multiple flag, 1, together with saving. Saving wins, so bMultiple is expected
		// to be false.
		ASSERT_TRUE(UVornicUtils::OpenFileDialog(true, TEXT("SelectDestination"), TEXT(""), TEXT("export.vrpackage"),
			TEXT("VR Packages|*.vrpackage"), 1, Files, Index));
		EXPECT_TRUE(Dialog->Seen.bSave);
		EXPECT_FALSE(Dialog->Seen.bMultiple);
		EXPECT_EQ(Dialog->Seen.DefaultFile, TEXT("export.vrpackage"));
		ASSERT_EQ(Files.Num(), 1);
		EXPECT_EQ(Files[0], IFileManager::Get().ConvertToRelativePath(*(Working / TEXT("out/export.vrpackage"))));
		EXPECT_FALSE(Files[0].Contains(TEXT("\\")));
	}

	TEST_F(FileDialogTest, CancelLeavesTheOutputsUntouched)
	{
		Dialog->bConfirm = false;
		// The outputs start with recognisable values, so that clearing or overwriting them on
		// cancel would show.
		TArray<FString> Files = {TEXT("before")};
		int32 Index = 5;
		EXPECT_FALSE(UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT(""), TEXT(""), TEXT("A|*.a|B|*.b"), 0, Files, Index));
		EXPECT_EQ(Files, TArray<FString>({TEXT("before")}));
		EXPECT_EQ(Index, 5);
	}

	TEST(ZenityFileDialog, ArgumentsKeepEachValueOneWordAndPutTheSelectedFilterFirst)
	{
		FVornicFileDialogRequest Request;
		// The inner quotes would end the quoted argument early. They are removed from the title,
		// which stays one word for the command line.
		Request.Title = TEXT("Pick \"one\" file");
		Request.DefaultPath = TEXT("/data dir");
		Request.DefaultFile = TEXT("a.vrpackage");
		Request.bMultiple = true;
		Request.Filter.AddAllowedFileTypes(FVornicFileDialogFilter::SplitFileTypes(TEXT("A|*.a|B|*.b;*.c")));
		// Selects pair B, which must then come first among the filter arguments although it was
		// added second.
		Request.Filter.SetExtensionsAtIndex(1);
		const FString Args = FVornicZenityFileDialog::BuildArguments(Request);
		EXPECT_TRUE(Args.Contains(TEXT("--title=\"Pick one file\""))) << TCHAR_TO_UTF8(*Args);
		EXPECT_TRUE(Args.Contains(TEXT("--filename=\"/data dir/a.vrpackage\""))) << TCHAR_TO_UTF8(*Args);
		EXPECT_TRUE(Args.Contains(TEXT("--multiple")));
		const int32 B = Args.Find(TEXT("--file-filter=\"B | *.b *.c\""));
		const int32 A = Args.Find(TEXT("--file-filter=\"A | *.a\""));
		EXPECT_GE(B, 0);
		// Find gives -1 for a missing text. With B at 0 or more, A being greater than B proves
		// that both filters are present and that B stands first.
		EXPECT_GT(A, B);
		// The extension is compared without regard to case: ".C" matches "*.c", the second pattern
		// of pair 1.
		EXPECT_EQ(Request.Filter.PairForFile(TEXT("/x/y.C")), 1);
	}

	TEST(ZenityFileDialog, AStartFolderThisSystemCannotUseOpensTheHomeFolder)
	{
		FString Home = FPlatformProcess::UserHomeDir();
		// The home folder may come with or without a final slash. Adding one only when needed
		// gives exactly one before the file name.
		if (!Home.EndsWith(TEXT("/")))
		{
			Home += TEXT("/");
		}
		// None of these starts with a slash, so none is an absolute path here. The default file
		// name must survive while the folder is replaced.
		for (const TCHAR* Unusable : {TEXT("|:/"), TEXT("C:/"), TEXT(""), TEXT("relative/folder")})
		{
			FVornicFileDialogRequest Request;
			Request.DefaultPath = Unusable;
			Request.DefaultFile = TEXT("a.vrpackage");
			const FString Args = FVornicZenityFileDialog::BuildArguments(Request);
			EXPECT_TRUE(Args.Contains(TEXT("--filename=\"") + Home + TEXT("a.vrpackage\""))) << TCHAR_TO_UTF8(*Args);
			EXPECT_FALSE(Args.Contains(TEXT("|:"))) << TCHAR_TO_UTF8(*Args);
		}
	}
}
