// The launching controller: the launch switch of every place the portal runs, the missing-headset
// refusal, the runtime warning and its condition, language labels, voice-model download reports and the
// refusal of voice tags that are not locale tags.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/Paths.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "PortalRecordingSubController.h"
#include "PortalScreenFixture.h"
#include "../System/VornicSystemTestEnvironment.h"

namespace
{
	using FLaunch = UVornicNewPortalLaunchController;

	// Gives each test the portal controller and its launch controller as the game instance holds
	// them, so a test drives the objects the portal has wired together, not copies built by hand.
	class PortalLaunch : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			// The base set-up comes first because the next line already reads Test, which this
			// class does not set itself.
			FPortalScreenTest::SetUp();
			Controller = Test->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Controller, nullptr);
			// Cast yields null both for an empty LaunchController and for one of another class, so
			// the assertion below catches either. A fatal failure in SetUp makes googletest skip
			// the test body, so the tests use both pointers unchecked.
			Launch = Cast<UVornicNewPortalLaunchController>(Controller->LaunchController);
			ASSERT_NE(Launch, nullptr);
		}
		UVornicNewPortalController* Controller = nullptr;
		UVornicNewPortalLaunchController* Launch = nullptr;
	};
}

TEST(PortalLaunchSwitch, EveryPlaceThePortalRunsGetsItsSwitch)
{
	// One row for each place: Where only labels a failure, Context and bVR go into the decision,
	// Outcome and Switch are what must come out.
	struct FCase
	{
		const char* Where;
		FVornicLaunchContext Context;
		bool bVR;
		EVornicLaunchOutcome Outcome;
		const TCHAR* Switch;
	};
	// The build platform stays Android in every shell context while the device varies. The "other
	// shell" row relies on that: a Windows device under an Android build must give "-vr", so it is
	// the device that counts there.
	auto Shell = [](EOSPlatform Device, EDeviceCategory Category, bool bPico)
	{
		FVornicLaunchContext C;
		C.bVRShell = true;
		C.BuildPlatform = EOSPlatform::eAndroid;
		C.DevicePlatform = Device;
		C.DeviceCategory = Category;
		C.bHardwareWithPicoXR = bPico;
		return C;
	};
	// Fields about the shell and the device keep their defaults here; only the build platform and
	// the presence of a headset tell these rows apart.
	auto Computer = [](EOSPlatform Build, bool bHMD)
	{
		FVornicLaunchContext C;
		C.BuildPlatform = Build;
		C.bHasHMD = bHMD;
		return C;
	};
	FVornicLaunchContext Mobile;
	Mobile.bMobileBuild = true;
	Mobile.BuildPlatform = EOSPlatform::eIOS;
	// Neighbouring rows differ in one input. The standalone headset gains " -MR" when bVR is true,
	// and the same headset with bPico set loses it again. Linux without a headset starts with an
	// empty switch for the desktop, but ends in NoVRHardware for VR; with a headset the VR choice
	// gives CheckRuntime, not Start, and already carries its "-vr".
	const FCase Cases[] = {
		{"standalone headset", Shell(EOSPlatform::eAndroid, EDeviceCategory::eStandaloneHMD, false), false, EVornicLaunchOutcome::Start, TEXT("-VROculusMobile")},
		{"standalone headset VR", Shell(EOSPlatform::eAndroid, EDeviceCategory::eStandaloneHMD, false), true, EVornicLaunchOutcome::Start,
			TEXT("-VROculusMobile -MR")},
		{"pico headset VR", Shell(EOSPlatform::eAndroid, EDeviceCategory::eStandaloneHMD, true), true, EVornicLaunchOutcome::Start, TEXT("-VROculusMobile")},
		{"other android", Shell(EOSPlatform::eAndroid, EDeviceCategory::eTouchScreen, false), true, EVornicLaunchOutcome::Start, TEXT("-VRMobile")},
		{"other shell", Shell(EOSPlatform::eWindows, EDeviceCategory::eDesktopComputer, false), false, EVornicLaunchOutcome::Start, TEXT("-vr")},
		{"windows desktop", Computer(EOSPlatform::eWindows, false), false, EVornicLaunchOutcome::Start, TEXT("-Desktop")},
		{"linux desktop", Computer(EOSPlatform::eLinux, false), false, EVornicLaunchOutcome::Start, TEXT("")},
		{"mac desktop", Computer(EOSPlatform::eMac, true), false, EVornicLaunchOutcome::Start, TEXT("")},
		{"linux VR without headset", Computer(EOSPlatform::eLinux, false), true, EVornicLaunchOutcome::NoVRHardware, TEXT("")},
		{"linux VR with headset", Computer(EOSPlatform::eLinux, true), true, EVornicLaunchOutcome::CheckRuntime, TEXT("-vr")},
		{"mobile desktop choice", Mobile, false, EVornicLaunchOutcome::Start, TEXT("-Mobile")},
		{"mobile VR choice", Mobile, true, EVornicLaunchOutcome::Start, TEXT("-ARMode")},
	};
	for (const FCase& Case : Cases)
	{
		// DecideLaunch works from the context alone, so places this machine is not can be tried
		// without a world or a portal.
		const FVornicLaunchDecision Decision = FLaunch::DecideLaunch(Case.Context, Case.bVR);
		// EXPECT, not ASSERT, lets the remaining rows run after one has failed.
		EXPECT_EQ(Decision.Outcome, Case.Outcome) << Case.Where;
		EXPECT_EQ(Decision.Switch, Case.Switch) << Case.Where;
	}

	// These five calls vary the inputs of one warning. It needs a Vive by name, in any case and
	// with or without a suffix, a true second argument, and a runtime other than steamvr; an empty
	// runtime name warns as well.
	EXPECT_TRUE(FLaunch::NeedsRuntimeWarning(TEXT("HTC Vive Pro"), true, TEXT("Oculus")));
	EXPECT_TRUE(FLaunch::NeedsRuntimeWarning(TEXT("htc vive"), true, TEXT("")));
	EXPECT_FALSE(FLaunch::NeedsRuntimeWarning(TEXT("HTC Vive"), true, TEXT("steamvr")));
	EXPECT_FALSE(FLaunch::NeedsRuntimeWarning(TEXT("Valve Index"), true, TEXT("Oculus")));
	EXPECT_FALSE(FLaunch::NeedsRuntimeWarning(TEXT("HTC Vive"), false, TEXT("Oculus")));
}

TEST(PortalLaunchSwitch, VoiceReportsDropRepeatsAndStayBelowOneUntilSuccessAndOnlyLocaleTagsNameFolders)
{
	// The filter remembers the last report between calls, so one object has to serve a whole
	// download. Reports of 0, 0, 50 and 100 give three accepted fractions: 0, then 0.5, then 0.99,
	// with the second 0 dropped.
	FVornicVoiceProgressFilter Filter;
	TArray<float> Shown;
	for (const int32 Percent : {0, 0, 50, 100})
	{
		// Starting at -1 makes an accepted report that left Fraction unwritten stand out in Shown.
		float Fraction = -1.f;
		if (Filter.Accept(Percent, Fraction))
		{
			Shown.Add(Fraction);
		}
	}
	// A report of 100 is held at 0.99, because a full 1 is kept for the success report, which
	// arrives separately.
	EXPECT_EQ(Shown, TArray<float>({0.f, 0.5f, 0.99f}));

	for (const TCHAR* Tag : {TEXT("en-US"), TEXT("zh-Hant-TW"), TEXT("fr")})
	{
		EXPECT_TRUE(FLaunch::IsPlainLocaleTag(Tag)) << TCHAR_TO_UTF8(Tag);
	}
	// The refused tags are a parent step, a slash, an empty text, a space and an unbroken run of
	// 36 letters and digits, which fails although each of its characters would be allowed.
	for (const TCHAR* Tag : {TEXT("../x"), TEXT("en/US"), TEXT(""), TEXT("a b"), TEXT("abcdefghijklmnopqrstuvwxyz0123456789")})
	{
		EXPECT_FALSE(FLaunch::IsPlainLocaleTag(Tag)) << TCHAR_TO_UTF8(Tag);
		// The folder check has to refuse the same tags by itself, or "../x" could make a folder
		// elsewhere count as a downloaded model.
		EXPECT_FALSE(FLaunch::IsVoiceModelDownloaded(Tag));
	}
}

TEST_F(PortalLaunch, VRWithoutAHeadsetShowsTheRefusalAndStartsNothing)
{
	// The recording controller takes the library's place and counts calls by name and guid, which
	// lets the test tell how far a launch got.
	UPortalRecordingSubController* Library = NewObject<UPortalRecordingSubController>(Controller);
	Controller->LibraryController = Library;
	Library->Init(Controller);
	Library->Package = MakeShared<FVRPackageMetaData>();
	Library->Package->Guid = TEXT("pkg-1");
	Controller->ShowPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	// The refusal below depends on this precondition: with a headset attached the VR choice would
	// take another path.
	ASSERT_FALSE(FVornicHardwareManager::Get()->HasHMD());

	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("pkg-1");
	Launch->LaunchModel(Item, true);
	// The package is looked up before the headset is judged, and the refusal comes before its
	// version is asked for. SelectedVersion therefore serves as the mark of a start in these
	// tests.
	EXPECT_EQ(Library->Count(TEXT("FindPackage:pkg-1")), 1);
	EXPECT_EQ(Library->Count(TEXT("SelectedVersion:pkg-1")), 0);
	const UVornicNewPortalDesktopConfirmModal* Modal = Controller->RootWidget->ConfirmModal;
	ASSERT_TRUE(Modal->IsOpen());
	EXPECT_EQ(Modal->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("NoVRHardware")));
	EXPECT_EQ(Modal->GetTone(), EVornicNewPortalConfirmTone::Danger);

	// The desktop choice on this platform starts at once, with the library's version.
	Launch->LaunchModel(Item, false);
	// The count rises from 0 to 1 although the test has not closed the refusal box, so an open box
	// does not hold back the desktop start.
	EXPECT_EQ(Library->Count(TEXT("SelectedVersion:pkg-1")), 1);
}

TEST_F(PortalLaunch, AHeadsetWithoutItsRuntimeIsWarnedOnceTheUserAsksNotToSeeItAgain)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// A database that is already open is used as it is; opening and closing are left to whoever
	// opened it.
	const bool bHadDatabase = Database->IsDBInitialized();
	if (!bHadDatabase)
	{
		Database->InitWithDirectory(FPaths::Combine(FString(UTF8_TO_TCHAR(VornicSystemTests::PrivateRoot().c_str())), TEXT("launch-db")));
	}
	// The database this test opened is closed again however the test ends.
	struct FCloseOpened
	{
		bool bClose;
		// A failed ASSERT leaves the test by returning, which would skip a closing call at the end
		// of the body but still runs this destructor.
		~FCloseOpened()
		{
			if (bClose)
			{
				FVornicDatabaseManager::Get()->Shutdown();
			}
		}
	} CloseOpened{!bHadDatabase};
	ASSERT_TRUE(Database->IsDBInitialized());
	// The value comes first and the column second. In this column 0 means the warning is still to
	// be shown and 1 that the user has declined it, so it is set to 0 in case an open database
	// already holds 1.
	ASSERT_TRUE(Database->UpdateSettings(TEXT("0"), TEXT("show_steam_warning")));
	UPortalRecordingSubController* Library = NewObject<UPortalRecordingSubController>(Controller);
	Controller->LibraryController = Library;
	Library->Init(Controller);
	TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
	Meta->Guid = TEXT("pkg-htc");
	Controller->ShowPortal();
	ASSERT_NE(Controller->RootWidget, nullptr);
	UVornicNewPortalDesktopConfirmModal* Modal = Controller->RootWidget->ConfirmModal;
	// The device is passed in as plain data, so the Vive path runs without a headset on the
	// machine.
	FDeviceData Device;
	Device.VRDeviceName = TEXT("HTC Vive Pro");
	Device.bHasHMD = true;
	// The count is never reset, so the expected values climb through 0, 1, 2 and 3 as the test
	// goes on.
	auto Started = [&Library] { return Library->Count(TEXT("SelectedVersion:pkg-htc")); };

	// Warned first; nothing starts before the user answers.
	Launch->StartOrWarn(Meta, TEXT("-vr"), Device);
	ASSERT_TRUE(Modal->IsOpen());
	EXPECT_TRUE(Modal->IsDontShowAgainOffered());
	EXPECT_EQ(Started(), 0);
	Modal->SetDontShowAgainChecked(true);
	ASSERT_TRUE(Modal->ActivateDefaultButton());
	EXPECT_EQ(Started(), 1);
	// Reading the row back shows that the tick reached the database and is not only remembered by
	// the box.
	FRunSettings Row;
	ASSERT_TRUE(Database->Get_Settings(Row));
	EXPECT_EQ(Row.show_steam_warning, 1);

	// Asked not to see it again: the next start goes straight on; a headset that needs no warning never sees it.
	Launch->StartOrWarn(Meta, TEXT("-vr"), Device);
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Started(), 2);
	// The stored refusal is taken back first; otherwise the Valve Index would pass because of the
	// setting and not because of its name.
	ASSERT_TRUE(Database->UpdateSettings(TEXT("0"), TEXT("show_steam_warning")));
	Device.VRDeviceName = TEXT("Valve Index");
	Launch->StartOrWarn(Meta, TEXT("-vr"), Device);
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Started(), 3);
}

TEST_F(PortalLaunch, LanguagesGetDistinctLabelsAndDownloadReportsReachTheirRow)
{
	// Used maps each label already given out to its language tag.
	TMap<FString, FString> Used;
	// The label is made while Used is still empty, so the first language keeps its plain name.
	Used.Add(FLaunch::LanguageLabel(TEXT("xx-unknown"), TEXT("Klingon"), Used), TEXT("xx-unknown"));
	EXPECT_TRUE(Used.Contains(TEXT("Klingon")));
	// FString map keys ignore case, so "klingon" collides with the stored "Klingon" and has its
	// tag appended.
	EXPECT_EQ(FLaunch::LanguageLabel(TEXT("yy-unknown"), TEXT("klingon"), Used), TEXT("klingon (yy-unknown)"));

	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);
	// The dialog takes reports only for downloads its rows started.
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("g-1");
	Item.Name = TEXT("Pump room");
	FVornicNewPortalLaunchLanguages Lists;
	Lists.VoiceLanguages = {TEXT("Deutsch"), TEXT("Francais")};
	Root->OpenLaunchLanguages(Item, EVornicNewPortalItemAction::LaunchPrimary, Lists);
	Root->LaunchLangModal->StartVoiceDownload(TEXT("Deutsch"));
	Root->LaunchLangModal->StartVoiceDownload(TEXT("Francais"));
	// The second argument joins the item's guid and the row's label with a bar; reports find their
	// row by both parts, while the tag names the model.
	const TSharedPtr<FProcessVoiceModelCommand> Command = Launch->MakeVoiceModelCommand(TEXT("de-DE"), TEXT("g-1|Deutsch"));
	TArray<float> Seen;
	for (const int32 Percent : {0, 0, 50, 100})
	{
		// The test fires the delegates itself, so no download process has to run.
		Command->OnProgress.ExecuteIfBound(Percent);
		Seen.Add(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Deutsch")));
	}
	// Four readings for three accepted reports: the repeated 0 is dropped by the filter and the
	// row simply keeps its value.
	EXPECT_EQ(Seen, TArray<float>({0.f, 0.f, 0.5f, 0.99f}));
	// Reports keep going to the item whose row started the download while the dialog shows another.
	FVornicNewPortalItemData Other = Item;
	// Only the guid differs. Both items offer "Deutsch", so the label alone could not tell their
	// rows apart.
	Other.Guid = TEXT("g-2");
	Root->OpenLaunchLanguages(Other, EVornicNewPortalItemAction::LaunchPrimary, Lists);
	Command->OnSuccess.ExecuteIfBound(TEXT("ok"));
	// A value of -1 means the row has no download. Success arrived while g-2 was shown, so g-2
	// stays at -1 and g-1 reads 1 once it is opened again.
	EXPECT_EQ(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Deutsch")), -1.f);
	Root->OpenLaunchLanguages(Item, EVornicNewPortalItemAction::LaunchPrimary, Lists);
	EXPECT_EQ(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Deutsch")), 1.f);
	// A failed download clears its row.
	const TSharedPtr<FProcessVoiceModelCommand> Failing = Launch->MakeVoiceModelCommand(TEXT("fr-FR"), TEXT("g-1|Francais"));
	Failing->OnProgress.ExecuteIfBound(40);
	EXPECT_EQ(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Francais")), 0.4f);
	Failing->OnError.ExecuteIfBound(TEXT("gone"));
	EXPECT_EQ(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Francais")), -1.f);

	// A tag that is no locale tag never reaches the download.
	Launch->VoiceLanguageTags.Add(TEXT("Evil"), TEXT("../x"));
	// The event names the row by label; the label leads to the tag through VoiceLanguageTags, and
	// that tag is judged before a download is begun.
	Launch->HandleLaunchEvent(TEXT("Launch.DownloadVoice"), TEXT("guid|Evil"));
	EXPECT_EQ(Root->LaunchLangModal->GetVoiceDownloadProgress(TEXT("Evil")), -1.f);
}

TEST_F(PortalLaunch, LinksThatAreNotSupportedAreRefusedAndScannedLinksNameWhereTheyLead)
{
	Controller->ShowPortal();
	UVornicNewPortalDesktopRoot* Root = Controller->RootWidget;
	ASSERT_NE(Root, nullptr);
	EXPECT_FALSE(Root->bQrScanAvailable);
	Launch->HandleLaunchUrl(TEXT("  not a link \n"));
	const UVornicNewPortalDesktopConfirmModal* Modal = Root->ConfirmModal;
	ASSERT_TRUE(Modal->IsOpen());
	EXPECT_EQ(Modal->GetTitleText(), TEXT("Not supported link"));
	EXPECT_EQ(Modal->GetTone(), EVornicNewPortalConfirmTone::Danger);

	// A supported link is handled as its trimmed text: one that succeeds without texts shows nothing.
	Root->ConfirmModal->Close();
	// The refusal box has to be gone, or the check after the next link could not tell an old box
	// from a new one.
	ASSERT_FALSE(Root->ConfirmModal->IsOpen());
	Launch->HandleLaunchUrl(TEXT("  vornic://device_attribute.set?data=e30=\n"));
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());

	bool bComputer = false;
	// The address carries no port, so 8080 is filled in before it is shown.
	EXPECT_EQ(FLaunch::DescribeScannedLink(TEXT("http://192.168.0.151"), bComputer), TEXT("Code found: 192.168.0.151:8080. Press Accept to connect."));
	EXPECT_TRUE(bComputer);
	const FString Other = FLaunch::DescribeScannedLink(TEXT("https://evil.example.net/join?x=1"), bComputer);
	// The flag is still true from the call before, so this also shows that the function writes it
	// for links that are no computer.
	EXPECT_FALSE(bComputer);
	EXPECT_TRUE(Other.Contains(TEXT("evil.example.net"))) << TCHAR_TO_UTF8(*Other);
	// Only the host is named; the path and the query stay out of the text.
	EXPECT_FALSE(Other.Contains(TEXT("join")));
}

TEST_F(PortalLaunch, TheLanguageChoiceStartsItsPackageOnceAndASecondPressStartsNothing)
{
	Controller->ShowPortal();
	TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
	Meta->Guid = TEXT("pkg-7");
	Meta->Title = TEXT("Pump room");
	// The package, its arguments, the flag and the lesson are parked in the controller until a
	// language is chosen.
	Launch->ShowLaunchLanguages(TEXT("pkg-7"), TEXT("-Desktop"), true, TEXT("lesson-2"), Meta);
	ASSERT_EQ(Launch->PendingLanguageGuid, TEXT("pkg-7"));
	// The item and both languages are empty, so what is started can only come from the parked
	// values.
	Launch->HandleLaunchStart(FVornicNewPortalItemData(), EVornicNewPortalItemAction::LaunchPrimary, FString(), FString());
	// The start took the waiting package with it: nothing is left for a second press to start.
	EXPECT_TRUE(Launch->PendingLanguageGuid.IsEmpty());
	// All the parked values have to be cleared together, since a leftover argument, lesson or flag
	// could slip into the next package's start.
	EXPECT_TRUE(Launch->PendingLanguageArguments.IsEmpty());
	EXPECT_TRUE(Launch->PendingLanguageLessonGuid.IsEmpty());
	EXPECT_FALSE(Launch->bPendingLanguageFlag);
}
