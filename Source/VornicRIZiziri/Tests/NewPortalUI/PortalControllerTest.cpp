// The portal controller: the shell it decides and switches at the window breakpoints, what every
// show pushes and applies, the general channel's order and the stored preferences, and its small
// services (server badge, message texts, server dates, late image picks).
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalPreview.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "Managers/VornicVRBranding.h"
#include "HAL/PlatformMisc.h"
#include "System/VornicGameInstance.h"
#include "Managers/VornicDatabaseManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/FileHelper.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include <cstdlib>
#include <sys/stat.h>
#include "PortalRecordingSubController.h"
#include "PortalScreenFixture.h"

namespace
{
	// Runs the portal controller of the fixture's game instance and judges it by the root widget
	// it builds, the settings ini it writes and the calls that recording sub-controllers receive.
	// A test typically sets up the window size, a forced shell kind or stored preferences, calls
	// ShowPortal, and then broadcasts the root's delegates as its widgets would. Recorders must be
	// in their slots before the show, because the counted calls happen during it. The forced-shell
	// variable, the ini section and the portal style outlive a test, so SetUp clears the first two
	// and a test that changes the style sets it again itself.
	class PortalController : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			// A console variable keeps its value between tests, so a kind forced earlier would
			// decide the shell here; -1 leaves the choice to the window size.
			SetForcedShell(-1);
			if (GConfig)
			{
				// Preferences stored by an earlier test would otherwise be read by the first show
				// and change the view mode, grouping or sort order a test starts with.
				GConfig->EmptySection(TEXT("VornicNewPortal"), GGameUserSettingsIni);
			}
			Controller = Test->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Controller, nullptr);
		}
		void TearDown() override
		{
			// TearDown also runs after a failed ASSERT, so a forced kind cannot leak out of a test
			// that returned early.
			SetForcedShell(-1);
			FPortalScreenTest::TearDown();
		}
		// The variable must already be registered, as the lookup result is used without a check.
		// Setting it does not touch a root that exists: the tests show or rebuild the portal
		// afterwards to get the new kind.
		static void SetForcedShell(int32 Kind)
		{
			IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.NewPortal.Mobile"))->Set(Kind);
		}
		// ComputeCompact sees the new size at once, but an actual change of shell also needs the
		// ticks that a test runs afterwards.
		void Resize(int32 W, int32 H) const { Viewport->SetViewportSize(FVector2D(W, H)); }
		// A recording feature controller in the Library slot (or the one given).
		UPortalRecordingSubController* Record(UVornicNewPortalSubController*& Slot) const
		{
			// The recorder takes the place of the sub-controller in the slot, so what the portal
			// would ask of that feature is recorded instead. Passing the slot by reference lets
			// the same helper serve each feature.
			UPortalRecordingSubController* Sub = NewObject<UPortalRecordingSubController>(Controller);
			Slot = Sub;
			Sub->Init(Controller);
			return Sub;
		}
		// Reads the file on disk and not the values GConfig holds in memory, so a preference shows
		// up here only once it has been flushed. A file that can't be loaded gives an empty
		// string.
		static FString IniText()
		{
			FString Text;
			FFileHelper::LoadFileToString(Text, *GGameUserSettingsIni);
			return Text;
		}

		// Borrowed: the game instance owns its subsystems. SetUp fetches it anew for each test.
		UVornicNewPortalController* Controller = nullptr;
	};
}

// Takes the window down past the lower breakpoint and up again past the upper one. Kind 0 is the
// desktop shell and kind 1 the compact one; the gap between 800 and 840 keeps a window dragged
// around one width from switching back and forth.
TEST_F(PortalController, TheShellFollowsTheWindowWithHysteresisAndDebounce)
{
	Resize(810, 600);
	Controller->ShowPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->ShellKind, 0);
	EXPECT_FALSE(Controller->RootWidget->IsA<UVornicNewPortalLandscapeRoot>());
	EXPECT_TRUE(Controller->RootWidget->IsInViewport());

	// Resizes restart the 0.3 s wait: nothing switches until 0.3 s after the last one.
	Resize(799, 600);
	TickFor(0.2f);
	Resize(798, 600);
	TickFor(0.2f);
	// By now 0.4 s have passed since the resize to 799 but only 0.2 s since the one to 798. A wait
	// that did not restart would already have switched.
	EXPECT_EQ(Controller->ShellKind, 0);
	TickFor(0.2f);
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->ShellKind, 1);
	EXPECT_TRUE(Controller->RootWidget->IsA<UVornicNewPortalLandscapeRoot>());
	EXPECT_TRUE(Controller->RootWidget->IsInViewport());
	EXPECT_TRUE(FVornicNewPortalStyle::IsCompactShell());

	// A compact shell stays until 840.
	UVornicNewPortalDesktopRoot* Compact = Controller->RootWidget;
	// A desktop shell stays desktop at 810, yet a compact one stays compact at 820. The 0.5 s tick
	// outlasts the 0.3 s wait, and comparing the pointer also proves that no equal root was built
	// in its place.
	Resize(820, 600);
	TickFor(0.5f);
	EXPECT_EQ(Controller->RootWidget, Compact);
	Resize(840, 600);
	TickFor(0.5f);
	EXPECT_EQ(Controller->ShellKind, 0);
	EXPECT_FALSE(Controller->RootWidget->IsA<UVornicNewPortalLandscapeRoot>());
	// The replaced root has to leave the viewport, or two shells would be on screen together.
	EXPECT_FALSE(Compact->IsInViewport());
}

// Asks ComputeCompact directly, without building a root, because the answer depends on two things
// only a table shows well: the window size and the shell in place before the question.
TEST_F(PortalController, CompactIsDecidedByWidthOrByAShortWideWindow)
{
	struct FCase
	{
		// Shell is the kind already in place, with -1 for none yet. It selects which limits apply.
		int32 Shell, W, H;
		bool bCompact;
	};
	// Pairs sit on both sides of each limit. By width, a desktop shell turns compact at 799 and a
	// compact one returns at 840. By height at 1000 wide, desktop holds at 530 and gives way at
	// 510, while compact holds at 550 and gives way at 560. A tall 700 by 1200 window is compact
	// by width alone, and a size of 0 by 0, not known yet, must not count as compact.
	const FCase Cases[] = {
		{0, 810, 600, false}, {0, 799, 600, true}, {1, 820, 600, true}, {1, 840, 600, false}, {0, 1000, 530, false}, {0, 1000, 510, true},
		{-1, 1000, 510, true}, {1, 1000, 550, true}, {1, 1000, 560, false}, {0, 700, 1200, true}, {0, 900, 400, true}, {0, 0, 0, false},
	};
	for (const FCase& Case : Cases)
	{
		// Writing the kind by hand replaces the history of earlier switches, so the cases do not
		// depend on their order.
		Controller->ShellKind = Case.Shell;
		Resize(Case.W, Case.H);
		EXPECT_EQ(Controller->ComputeCompact(), Case.bCompact) << Case.Shell << " " << Case.W << "x" << Case.H;
	}
}

TEST_F(PortalController, AForcedShellNeverSwitchesAndTheVRShellStaysOffTheViewport)
{
	// Large enough for the desktop shell in both directions, so a landscape root can only come
	// from the forced kind.
	Resize(1600, 1000);
	SetForcedShell(1);
	Controller->ShowPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->ShellKind, 1);
	EXPECT_TRUE(Controller->RootWidget->IsA<UVornicNewPortalLandscapeRoot>());
	Resize(1700, 1000);
	// Longer than the 0.3 s resize wait, so a switch started by the resize would have happened by
	// the check below.
	TickFor(0.5f);
	EXPECT_EQ(Controller->ShellKind, 1);

	SetForcedShell(2);
	// A plain show would keep the existing root, so the new kind needs a rebuild.
	Controller->RebuildPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->ShellKind, 2);
	EXPECT_TRUE(FVornicNewPortalStyle::IsVRShell());
	EXPECT_FALSE(Controller->RootWidget->IsInViewport());
	EXPECT_FALSE(Controller->RootWidget->bViewportScaled);
	// The VR panel is given the root that already exists, not a second one. That root is kept out
	// of the viewport because the panel is what displays it.
	EXPECT_EQ(Controller->AcquirePortalForVRPanel(), Controller->RootWidget);

	// Any other forced kind is a scaled landscape root in the viewport, not the VR shell.
	SetForcedShell(3);
	Controller->HidePortal();
	// Hiding keeps the root, so the pointer is cleared too; otherwise the next show would reuse
	// the shell of the previous kind.
	Controller->RootWidget = nullptr;
	Controller->ShowPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->ShellKind, 3);
	EXPECT_TRUE(Controller->RootWidget->IsA<UVornicNewPortalLandscapeRoot>());
	EXPECT_FALSE(FVornicNewPortalStyle::IsVRShell());
	EXPECT_TRUE(FVornicNewPortalStyle::IsCompactShell());
	EXPECT_TRUE(Controller->RootWidget->IsInViewport());
	EXPECT_TRUE(Controller->RootWidget->bViewportScaled);

	// Back to the window's choice: the next resize decides.
	SetForcedShell(-1);
	Controller->HidePortal();
	Controller->RootWidget = nullptr;
	// Without a remembered kind the size alone decides. The window is still 1700 by 1000 from the
	// resize above, which gives the desktop shell, 0.
	Controller->ShellKind = -1;
	Controller->ShowPortal();
	EXPECT_EQ(Controller->ShellKind, 0);
	EXPECT_FALSE(FVornicNewPortalStyle::IsVRShell());
}

// Separates what belongs to a show from what belongs to a root: feature data and the sort order
// are applied on both shows, while binding, view mode and grouping are set up once for the new
// root.
TEST_F(PortalController, EveryShowPushesAgainButLayoutComesFromTheIniOnlyForANewRoot)
{
	UPortalRecordingSubController* Auth = Record(Controller->AuthController);
	// Written before the first show, since that is when a new root takes its layout from the ini.
	// A stored 1 is the List mode.
	GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("ViewMode"), 1, GGameUserSettingsIni);
	GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("Grouping"), 2, GGameUserSettingsIni);
	GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("SortOrder"), 3, GGameUserSettingsIni);
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);
	EXPECT_EQ(Auth->Count(TEXT("BindRoot")), 1);
	EXPECT_EQ(Root->ViewMode, EVornicNewPortalViewMode::List);
	EXPECT_EQ(Root->Grouping, 2);
	EXPECT_EQ(Root->SortOrder, 3);

	Root->SetViewMode(EVornicNewPortalViewMode::Grid);
	Root->SetGrouping(0);
	// Changed in the settings only, behind the root's back, so the 1 expected below must have been
	// read by the second show.
	GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("SortOrder"), 1, GGameUserSettingsIni);
	Controller->ShowPortal();
	EXPECT_EQ(Controller->RootWidget, Root);
	// Two shows give two pushes, but BindRoot stays at one because the root is the same object
	// both times.
	EXPECT_EQ(Auth->Count(TEXT("ApplySessionToRoot")), 2);
	EXPECT_EQ(Auth->Count(TEXT("BindRoot")), 1);
	EXPECT_EQ(Root->ViewMode, EVornicNewPortalViewMode::Grid);
	EXPECT_EQ(Root->Grouping, 0);
	// The sort order is read on every show.
	EXPECT_EQ(Root->SortOrder, 1);

	// Hiding keeps the root; the next show brings back the same one.
	Controller->HidePortal();
	EXPECT_FALSE(Controller->IsPortalVisible());
	Controller->ShowPortal();
	EXPECT_EQ(Controller->RootWidget, Root);
	EXPECT_TRUE(Controller->IsPortalVisible());
}

// Follows a changed setting through its whole path: the root's delegate, the feature controllers'
// chance to claim it, the controller's own handling, the ini on disk and the reading back by
// another controller.
TEST_F(PortalController, TheGeneralChannelGoesToFeatureControllersFirstAndPreferencesAreFlushed)
{
	UPortalRecordingSubController* Library = Record(Controller->LibraryController);
	// The recorder reports a listed action as handled, which ends its way through the channel.
	Library->Claimed.Add(TEXT("UI.LightMode"));
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);

	// A claimed action never reaches the controller's own handling.
	Root->OnSettingChanged.Broadcast(TEXT("UI.LightMode"), TEXT("1"));
	EXPECT_FALSE(IniText().Contains(TEXT("LightMode")));

	// Only "1" is true: "TRUE" turns quick actions off; each write is on disk at once.
	Root->OnSettingChanged.Broadcast(TEXT("ui.quickactions"), TEXT("1"));
	EXPECT_TRUE(FVornicNewPortalStyle::AreQuickActionsEnabled());
	// One refresh comes from the show and one from the quick actions change, which has to redraw
	// the library. The claimed light mode action added none.
	EXPECT_EQ(Library->Count(TEXT("RefreshLibrary")), 2);
	Root->OnSettingChanged.Broadcast(TEXT("UI.QuickActions"), TEXT("TRUE"));
	EXPECT_FALSE(FVornicNewPortalStyle::AreQuickActionsEnabled());
	EXPECT_TRUE(IniText().Contains(TEXT("QuickActions=False")));
	// The style is shared by the whole process, so the setting is put back for the tests that
	// follow.
	FVornicNewPortalStyle::SetQuickActions(true);

	// The scale is stored as sent, with no limit applied on writing; the limit comes when it is
	// read.
	Root->OnSettingChanged.Broadcast(TEXT("UI.FontScale"), TEXT("2.5"));
	// The value is not read as a mode name: the word "list" ends up as 0, whereas the List mode
	// itself is stored as 1.
	Root->OnSettingChanged.Broadcast(TEXT("UI.ViewMode"), TEXT("list"));
	const FString Ini = IniText();
	EXPECT_TRUE(Ini.Contains(TEXT("FontScale=2.5"))) << TCHAR_TO_UTF8(*Ini);
	EXPECT_TRUE(Ini.Contains(TEXT("ViewMode=0")));

	// A new controller (a restart) clamps the stored scale when it reads it.
	FVornicNewPortalStyle::SetUserFontScale(1.f);
	UVornicNewPortalController* Restarted = NewObject<UVornicNewPortalController>(Test->GetGameInstance());
	Restarted->EnsureUIPrefsLoaded();
	// The stored 2.5 lies above the upper limit and comes back as 1.3.
	EXPECT_FLOAT_EQ(FVornicNewPortalStyle::GetUserFontScale(), 1.3f);
	// A stored 0 or less leaves the scale alone.
	for (const TCHAR* Stored : {TEXT("0"), TEXT("-1")})
	{
		// Each round starts from 1, so a stored 0 or -1 that was applied or clamped would show as
		// a different scale.
		FVornicNewPortalStyle::SetUserFontScale(1.f);
		GConfig->SetString(TEXT("VornicNewPortal"), TEXT("FontScale"), Stored, GGameUserSettingsIni);
		NewObject<UVornicNewPortalController>(Test->GetGameInstance())->EnsureUIPrefsLoaded();
		EXPECT_FLOAT_EQ(FVornicNewPortalStyle::GetUserFontScale(), 1.f) << TCHAR_TO_UTF8(Stored);
	}
}

TEST_F(PortalController, HelpSaysSoWhenNoBrowserOpensTheGuide)
{
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);
	// A folder whose desktop handler finds no browser, and one without any handler.
	char Template[] = "/tmp/vornic-help-XXXXXX";
	// mkdtemp writes the generated name over the X characters, so Template has to be a writable
	// array and not a pointer to a literal.
	ASSERT_NE(mkdtemp(Template), nullptr);
	const FString Folder = UTF8_TO_TCHAR(Template);
	// Exit code 3 is how xdg-open reports that a required tool could not be found. The file must
	// also be made executable, or it would not count as a handler.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("#!/bin/sh\nexit 3\n"), *(Folder / TEXT("with/xdg-open"))));
	::chmod(TCHAR_TO_UTF8(*(Folder / TEXT("with/xdg-open"))), 0700);
	// The variable is changed for the whole process, so the old value is kept for the end of the
	// test.
	const FString Path = FPlatformMisc::GetEnvironmentVariable(TEXT("PATH"));
	for (const TCHAR* Sub : {TEXT("with"), TEXT("without")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Sub));
		// For "with" the folder exists already; for "without" this creates an empty one, in which
		// no handler can be found.
		IFileManager::Get().MakeDirectory(*(Folder / Sub), true);
		// The one folder replaces the entire search path, so a handler installed on the machine is
		// never found and no real browser opens.
		FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *(Folder / Sub));
		// A dialog may already be open: the show can report a missing database, and the first
		// round leaves its help message up. Either would end the wait below at once and hide the
		// result of this round.
		Root->ConfirmModal->Close();
		Root->OnSettingChanged.Broadcast(TEXT("Help.Open"), FString());
		// The outcome arrives as work for the game thread, which this loop has to run itself. It
		// gives up after 200 waits of 0.05 s, about 10 s, and stops as soon as the dialog opens.
		for (int32 Wait = 0; Wait < 200 && !Root->ConfirmModal->IsOpen(); ++Wait)
		{
			FGameThreadQueue::WaitForWork(0.05);
			FGameThreadQueue::Drain();
		}
		ASSERT_TRUE(Root->ConfirmModal->IsOpen());
		EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Help"));
		EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("No web browser could be opened. The help guide is at https://help.vornic.com/books/vornic-vr-viewer-for-creators"));
	}
	FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *Path);
	// The first flag accepts a folder that is already gone; the second deletes the contents too.
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST_F(PortalController, DroppedFilesReachTheLibraryOnlyWhileTheOwnTabCanShow)
{
	UPortalRecordingSubController* Library = Record(Controller->LibraryController);
	const TArray<FString> Paths = {TEXT("/tmp/a.vrpackage")};
	// No show has happened yet, so there is no root to take the files.
	Controller->HandleFilesDropped(Paths);
	Controller->ShowPortal();
	Controller->RootWidget->SetCourseMode(true);
	Controller->HandleFilesDropped(Paths);
	EXPECT_EQ(Library->Count(TEXT("Import:/tmp/a.vrpackage")), 0);
	Controller->RootWidget->SetCourseMode(false);
	Controller->HandleFilesDropped(Paths);
	// One import and not three: the drops made before the show and in course mode were discarded,
	// not kept for later.
	EXPECT_EQ(Library->Count(TEXT("Import:/tmp/a.vrpackage")), 1);
}

TEST_F(PortalController, TheServerBadgeNamesTheFirstHostLabel)
{
	// The label "sharing" gives no badge, whatever its case or that of the scheme and with or
	// without a domain behind it. Other labels are put in capitals. The label ends at the first
	// dot, so "localhost:8080" has none to end it and keeps its port.
	const TPair<const TCHAR*, const TCHAR*> Cases[] = {{TEXT("https://sharing.example.com"), TEXT("")},
		{TEXT("HTTPS://Sharing.example.com"), TEXT("")}, {TEXT("https://eu1.example.com"), TEXT("EU1")}, {TEXT("http://localhost:8080"), TEXT("LOCALHOST:8080")},
		{TEXT("https://sharing"), TEXT("")}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UVornicNewPortalController::ServerNameFromHost(Case.Key), Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}
}

TEST_F(PortalController, MessagesServerDatesAndLateImagePicks)
{
	EXPECT_NE(UVornicNewPortalController::LocalizedMessage(TEXT("ReadDatabaseError")), TEXT("ReadDatabaseError"));
	// An unknown key comes back unchanged, so the user still sees something and a caller may pass
	// plain text.
	EXPECT_EQ(UVornicNewPortalController::LocalizedMessage(TEXT("NoSuchKeyAnywhere")), TEXT("NoSuchKeyAnywhere"));

	FDateTime Date;
	ASSERT_TRUE(UVornicNewPortalController::ParseServerDate(TEXT("2024-05-01T10:20:30Z"), Date));
	EXPECT_EQ(Date, FDateTime(2024, 5, 1, 10, 20, 30));
	ASSERT_TRUE(UVornicNewPortalController::ParseServerDate(TEXT("2024.05.01-10.20.30"), Date));
	EXPECT_EQ(Date, FDateTime(2024, 5, 1, 10, 20, 30));
	// The short form puts the day first: 01-05-2024 is 1 May, not 5 January. Its time is midnight.
	ASSERT_TRUE(UVornicNewPortalController::ParseServerDate(TEXT("01-05-2024"), Date));
	EXPECT_EQ(Date, FDateTime(2024, 5, 1));
	for (const TCHAR* Bad : {TEXT(""), TEXT("None"), TEXT("Empty"), TEXT("soon")})
	{
		EXPECT_FALSE(UVornicNewPortalController::ParseServerDate(Bad, Date)) << TCHAR_TO_UTF8(Bad);
	}
	// Starts at 5 ticks so that the 0 checked below proves the date is overwritten even when the
	// text holds none.
	FDateTime Out(5);
	EXPECT_TRUE(UVornicNewPortalController::FormatServerDate(TEXT("None"), &Out).IsEmpty());
	EXPECT_EQ(Out.GetTicks(), 0);
	const FString Midnight = UVornicNewPortalController::FormatServerDate(TEXT("2024-05-01 00:00:00"), &Out);
	// The exact wording of the date depends on the culture, so just the year and the day's digit
	// are looked for.
	EXPECT_TRUE(Midnight.Contains(TEXT("2024")) && Midnight.Contains(TEXT("1"))) << TCHAR_TO_UTF8(*Midnight);

	int32 Calls = 0;
	Controller->PendingImagePickCallback = [&Calls](const FString&) { ++Calls; };
	// An empty path means that nothing was picked. It drops the waiting callback without calling
	// it, so the real path that arrives next finds nobody to tell and the count stays 0.
	Controller->HandleMobileImagePicked(FString());
	Controller->HandleMobileImagePicked(TEXT("/tmp/x.png"));
	EXPECT_EQ(Calls, 0);
	// Adds 1 for the right path and 100 for another, so the single number at the end checks both
	// the path and that there was one call.
	Controller->PendingImagePickCallback = [&Calls](const FString& Path) { Calls += Path == TEXT("/tmp/x.png") ? 1 : 100; };
	Controller->HandleMobileImagePicked(TEXT("/tmp/x.png"));
	EXPECT_EQ(Calls, 1);
}

TEST_F(PortalController, PreviewCommandsToggleTheirRoots)
{
	// The fixture's world has no player controller: nothing is spawned.
	EXPECT_EQ(VornicNewPortalPreview::SpawnNewLandscapePreview(World()), nullptr);
	EXPECT_TRUE(UVornicNewPortalController::IsNewPortalEnabled());
	IConsoleVariable* NewPortal = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.NewPortal"));
	NewPortal->Set(0);
	EXPECT_FALSE(UVornicNewPortalController::IsNewPortalEnabled());
	// Switched on again because the variable keeps its value for later tests.
	NewPortal->Set(1);
}

TEST_F(PortalController, EveryShowPushesTheFeaturesInOrderAndADatabaseProblemStopsTheUpdateCheck)
{
	// One recorder in every slot: its call list is the order of the whole show.
	UPortalRecordingSubController* All = Record(Controller->AuthController);
	// The loop goes over the addresses of the slots, since it has to replace the controller's own
	// pointers and not copies of them.
	for (UVornicNewPortalSubController** Slot : {&Controller->LibraryController, &Controller->LaunchController, &Controller->PeopleController,
			 &Controller->CollabController, &Controller->SettingsController, &Controller->AccountController, &Controller->UpdatesController,
			 &Controller->TourController})
	{
		*Slot = All;
	}
	// The test world has no settings database: the first show tells the user so.
	ASSERT_FALSE(FVornicDatabaseManager::Get() && FVornicDatabaseManager::Get()->IsDBInitialized());
	// The order the features see on a show, beginning with the subscriptions, so that they are in
	// place before data is pushed. CheckForUpdates is absent because the database problem holds it
	// back.
	const TArray<FString> Show = {TEXT("EnsureSubscribed"), TEXT("ApplySessionToRoot"), TEXT("ApplyContactsToRoot"), TEXT("ApplyNotificationsToRoot"),
		TEXT("ApplyGeneralSettingsToRoot"), TEXT("ApplyEnterpriseKeysToRoot"), TEXT("ApplyDeviceAttributesToRoot"), TEXT("ApplyOpenAIKeyToRoot"),
		TEXT("ApplyPairedDevicesToRoot"), TEXT("RefreshConversations"), TEXT("PushOrgTabsToRoot"), TEXT("RefreshLibrary"), TEXT("PushDataToRoot"),
		TEXT("OpenCollabLobbyForCurrentParty")};
	// The first round builds the root and the second reuses it; both have to push the same list.
	for (int32 Round = 0; Round < 2; ++Round)
	{
		All->Calls.Reset();
		Controller->ShowPortal();
		// Binding belongs to a new root and not to a show, so it is taken out before the two
		// rounds are compared with one list.
		All->Calls.RemoveAll([](const FString& Call) { return Call == TEXT("BindRoot"); });
		EXPECT_EQ(All->Calls, Show) << TCHAR_TO_UTF8(*FString::Join(All->Calls, TEXT(",")));
	}
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_EQ(Controller->RootWidget->ConfirmModal->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Error")));
	EXPECT_FALSE(Controller->bCheckForUpdatesOnShow);

	// Without a problem every show asks for updates last.
	Controller->bCheckForUpdatesOnShow = true;
	All->Calls.Reset();
	Controller->ShowPortal();
	ASSERT_FALSE(All->Calls.IsEmpty());
	EXPECT_EQ(All->Calls.Last(), TEXT("CheckForUpdates"));
}

TEST_F(PortalController, ARestyleRebuildsTheShownRootOnItsSettingsPageAndClosingWithoutAUIManagerExits)
{
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Old = Controller->RootWidget;
	ASSERT_NE(Old, nullptr);
	// The old root is replaced while its own delegate is being broadcast, so afterwards the test
	// reads the controller's RootWidget again.
	Old->OnUIRestyle.Broadcast();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_NE(Controller->RootWidget, Old);
	EXPECT_FALSE(Old->IsInViewport());
	EXPECT_TRUE(Controller->RootWidget->IsInViewport());
	// A restyle is chosen on the settings page, so the new root has to open there or the user
	// would be thrown out of it.
	EXPECT_TRUE(Controller->RootWidget->IsSettingsOpen());

	// The fixture's plain game instance has no UI manager to ask: the window closes at once.
	ASSERT_EQ(Cast<UVornicGameInstance>(Test->GetGameInstance()), nullptr);
	// The exit request is a flag of the whole process. It is cleared first so that the check sees
	// this broadcast alone, and again at the end so that later tests do not run in an engine that
	// is closing.
	ResetEngineExitRequest();
	Controller->RootWidget->OnWindowCloseRequested.Broadcast();
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();
}

// Keeps two branding events apart: loaded textures are handed to the existing root, while applied
// branding replaces the root.
TEST_F(PortalController, BrandingTexturesReachTheShownRootAndAppliedBrandingRebuildsItOnTheGeneralSettings)
{
	UVornicVRBranding* Branding = Test->GetGameInstance()->GetSubsystem<UVornicVRBranding>();
	ASSERT_NE(Branding, nullptr);
	// The textures hold no picture, as they are compared by pointer alone.
	UTexture2D* First = NewObject<UTexture2D>(Test->GetGameInstance());
	UTexture2D* Second = NewObject<UTexture2D>(Test->GetGameInstance());
	Branding->BRANDED_Logo = First;
	// An absent loading icon must fall back to the default logo, even though a branded logo is
	// set.
	Branding->BRANDED_LoadingIcon = nullptr;
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);
	EXPECT_EQ(Root->BrandingLogo, First);
	EXPECT_EQ(Controller->BrandingLoadingIconTex, FVornicNewPortalStyle::DefaultLogo());

	// New textures: the same root gets them, nothing is rebuilt.
	Branding->BRANDED_Logo = Second;
	Branding->OnBrandingTexturesLoaded.Broadcast();
	EXPECT_EQ(Controller->RootWidget, Root);
	EXPECT_EQ(Root->BrandingLogo, Second);
	// Removing the logo must bring the default back; skipping the null would leave the second
	// texture in place.
	Branding->BRANDED_Logo = nullptr;
	Branding->OnBrandingTexturesLoaded.Broadcast();
	EXPECT_EQ(Root->BrandingLogo, FVornicNewPortalStyle::DefaultLogo());

	// New colours: a fresh root, and open settings come back on General.
	Root->OpenSettingsUserInterface();
	ASSERT_TRUE(Root->IsSettingsOpen());
	Branding->OnBrandingApplied.Broadcast();
	ASSERT_NE(Controller->RootWidget, nullptr);
	EXPECT_NE(Controller->RootWidget, Root);
	ASSERT_TRUE(Controller->RootWidget->IsSettingsOpen());
	EXPECT_EQ(Controller->RootWidget->SettingsOverlay->CurrentCategory, EVornicNewPortalSettingsCategory::General);
	// Closed settings stay closed after the rebuild.
	UVornicNewPortalDesktopRoot* Rebuilt = Controller->RootWidget;
	// No tick runs before the next broadcast, so the settings have to count as closed as soon as
	// the call returns.
	Rebuilt->SettingsOverlay->CloseNow();
	Branding->OnBrandingApplied.Broadcast();
	EXPECT_NE(Controller->RootWidget, Rebuilt);
	EXPECT_FALSE(Controller->RootWidget->IsSettingsOpen());
}
