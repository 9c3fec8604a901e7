// The loading screen's navigation-mode picker: which pair of cards each device is offered, and the
// mode answers each card raises; the window's close request on the loading screen.
#include "../Play/PlayTestWorld.h"
#include "ModeEventProbe.h"

#include "Characters/VornicController.h"
#include "Components/Button.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Makes the hardware manager report the given device. The category is written to the config
	// first, then the shared manager is overwritten with a new one to drop its earlier state, and
	// only then does Init run.
	void PickerUsesDevice(const TCHAR* Category)
	{
		GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), Category, GGameIni);
		*FVornicHardwareManager::Get() = FVornicHardwareManager();
		FVornicHardwareManager::Get()->Init();
	}

	// Uses the same "Mode/360/MR" form as UModeEventProbe::OnMode, so expected and recorded
	// answers compare as plain strings.
	FString ModeAnswer(ENavigationMode Mode, bool b360, bool bMR)
	{
		return FString::Printf(TEXT("%d/%d/%d"), int32(Mode), b360 ? 1 : 0, bMR ? 1 : 0);
	}
}

// For each row the device is set, the picker is shown, its two labels are compared and one card is
// clicked. The click travels through the loading controller's ModeSelectedEvent to the probe,
// whose list must match the row.
TEST(LoadingModePicker, EachDeviceIsOfferedItsCardsAndEachCardRaisesItsModes)
{
	struct FCase
	{
		const TCHAR* Device;
		bool bNavMode;
		bool bSceneType;
		const TCHAR* Primary;
		const TCHAR* Other;
		// Lists and not single strings, so a card that raises its answer twice, or not at all,
		// fails the comparison.
		TArray<FString> PrimaryAnswers;
		TArray<FString> OtherAnswers;
	};
	// The flags choose the pair as much as the device does: a standalone headset gets 3D and 360
	// when the scene type is asked for, but MR and VR when only the navigation mode is.
	const FCase Cases[] = {
		{TEXT("DesktopComputer"), true, false, TEXT("Desktop"), TEXT("VR"), {ModeAnswer(ENavigationMode::eDesktop, false, false)},
			{ModeAnswer(ENavigationMode::eVR, false, false)}},
		{TEXT("DesktopComputer"), false, true, TEXT("3D"), TEXT("360"), {ModeAnswer(ENavigationMode::eDesktop, false, false)},
			{ModeAnswer(ENavigationMode::eNone, true, false)}},
		{TEXT("StandaloneHMD"), true, true, TEXT("3D"), TEXT("360"), {ModeAnswer(ENavigationMode::eVROculusMobile, false, true)},
			{ModeAnswer(ENavigationMode::eVROculusMobile, true, false)}},
		{TEXT("StandaloneHMD"), true, false, TEXT("MR"), TEXT("VR"), {ModeAnswer(ENavigationMode::eVROculusMobile, false, true)},
			{ModeAnswer(ENavigationMode::eVROculusMobile, false, false)}},
		{TEXT("TouchScreen"), true, false, TEXT("3D"), TEXT("AR"), {ModeAnswer(ENavigationMode::eMobile, false, false)},
			{ModeAnswer(ENavigationMode::eAR, false, false)}},
	};
	VornicPlayTests::FPlayWorld Play;
	UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
	ASSERT_NE(Root, nullptr);
	UVornicLoadingController* Dialogs = NewObject<UVornicLoadingController>();
	UModeEventProbe* Probe = NewObject<UModeEventProbe>();
	Dialogs->Init(Root);
	Dialogs->ModeSelectedEvent.AddDynamic(Probe, &UModeEventProbe::OnMode);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Case.Device) << " nav " << Case.bNavMode << " scene " << Case.bSceneType);
		PickerUsesDevice(Case.Device);
		for (const bool bPrimary : {true, false})
		{
			// Shown again for each card, so the second card is not clicked on a picker that has
			// already been answered.
			Dialogs->ShowModeSelection(Case.bNavMode, Case.bSceneType);
			UVornicNewPortalDesktopModeSelect* Picker = Dialogs->GetModeSelect();
			ASSERT_NE(Picker, nullptr);
			EXPECT_TRUE(Picker->IsOpen());
			EXPECT_EQ(Picker->GetPrimaryLabel(), Case.Primary);
			EXPECT_EQ(Picker->GetOtherLabel(), Case.Other);
			// Drops the answers of the previous card, which would otherwise stand in front of this
			// one's.
			Probe->Answers.Reset();
			UVornicNewPortalTextButton* Card = bPrimary ? Picker->GetPrimaryCard() : Picker->GetOtherCard();
			ASSERT_NE(Card, nullptr);
			Card->OnClicked.Broadcast();
			EXPECT_EQ(Probe->Answers, bPrimary ? Case.PrimaryAnswers : Case.OtherAnswers) << (bPrimary ? "primary" : "other");
		}
	}
	// The same picker serves every request.
	UVornicNewPortalDesktopModeSelect* First = Dialogs->GetModeSelect();
	Dialogs->ShowModeSelection(true, false);
	EXPECT_EQ(Dialogs->GetModeSelect(), First);
	// The config and the shared manager outlive this test, so the last row's touch screen is
	// overwritten in both.
	GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT(""), GGameIni);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
}

// The root's quit request must open a question through the UI manager. Init runs twice on purpose:
// one request must still leave exactly one message box.
TEST(LoadingModePicker, TheWindowsCloseRequestAsksBeforeQuitting)
{
	VornicPlayTests::FPlayWorld Play;
	UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
	ASSERT_NE(Root, nullptr);
	UVornicLoadingController* Dialogs = NewObject<UVornicLoadingController>();
	Dialogs->Init(Root);
	// A second Init with the same root binds nothing more.
	Dialogs->Init(Root);
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// Makes sure that no quit question was open before, so the valid GUID below comes from this
	// request.
	EXPECT_FALSE(UI->QuitMessageGuid.IsValid());
	Root->OnQuitRequested.Broadcast();
	EXPECT_TRUE(UI->QuitMessageGuid.IsValid());
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}
