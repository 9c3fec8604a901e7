// The UI manager in a standalone viewer world: modes and their frame caps, message boxes, loading
// overlays, popups placed for the desktop and for VR, screen messages, the connection notice and
// the frame counter.
#include "../Play/PlayTestWorld.h"
#include "UIManagerProbe.h"

#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "GUI/SceneUI/VornicSceneUINoticePill.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounterActor.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicVRPopupGUIActor.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	const TCHAR* const DeviceSection = TEXT("/Script/VornicCore.VornicHardwareManager");

	// The device category the process detects, set for one test and forgotten after it.
	void UseDevice(const TCHAR* Category)
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetString(DeviceSection, TEXT("DeviceCategory"), Category, GGameIni);
		*FVornicHardwareManager::Get() = FVornicHardwareManager();
		FVornicHardwareManager::Get()->Init();
	}

	float MaxFPS()
	{
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"));
		return Variable ? Variable->GetFloat() : -1.f;
	}

	void SetMaxFPS(const TCHAR* Value)
	{
		if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS")))
		{
			Variable->Set(Value);
		}
	}

	class UIManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UseDevice(TEXT("DesktopComputer"));
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			UI = Play->GetGameInstance()->GetUIManager();
			ASSERT_NE(UI, nullptr);
		}
		void TearDown() override
		{
			Play.reset();
			GConfig->RemoveKey(DeviceSection, TEXT("DeviceCategory"), GGameIni);
			*FVornicHardwareManager::Get() = FVornicHardwareManager();
			SetMaxFPS(TEXT("0"));
		}

		UVornicNewPortalController* Portal() const { return Play->GetGameInstance()->GetSubsystem<UVornicNewPortalController>(); }

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		UVornicUIManager* UI = nullptr;
	};
}

TEST_F(UIManagerTest, AModeIsToldOnceAndAppliedAgainAfterAMapLoad)
{
	TArray<EUIMode> Changed;
	TArray<EUIMode> Applied;
	UI->OnUIModeChanged.AddLambda([&](EUIMode Mode) { Changed.Add(Mode); });
	UI->OnUIModeApplied.AddLambda([&](EUIMode Mode) { Applied.Add(Mode); });

	UI->SetUIMode(EUIMode::ePORTAL);
	UI->SetUIMode(EUIMode::ePORTAL);
	EXPECT_EQ(Changed, TArray<EUIMode>({EUIMode::ePORTAL}));
	EXPECT_EQ(Applied, TArray<EUIMode>({EUIMode::ePORTAL}));
	EXPECT_TRUE(Portal()->IsPortalVisible());

	// A map load forgets what was applied: the same request stays silent, applying runs again.
	FWorldDelegates::PreLoadMap.Broadcast(TEXT("/Game/Maps/BasicLevel"));
	EXPECT_EQ(UI->AppliedUIMode, EUIMode::eInvalid);
	UI->SetUIMode(EUIMode::ePORTAL);
	EXPECT_EQ(Applied.Num(), 1);
	UI->ApplyUIMode();
	EXPECT_EQ(Changed.Num(), 1);
	EXPECT_EQ(Applied, TArray<EUIMode>({EUIMode::ePORTAL, EUIMode::ePORTAL}));

	// Entering a scene hides the portal and closes what was open over it.
	UI->ShowMessage(TEXT("Collaboration"), TEXT("Joined"), FMessageCallbacks());
	UI->ShowLoading(TEXT("Loading"), true);
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_FALSE(Portal()->IsPortalVisible());
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
	EXPECT_EQ(UI->NumLoadings(), 0);
	// The manager listens for the scene's start, once however often the scene mode comes back.
	EXPECT_TRUE(Play->GameState->SceneStartDelegate.IsBoundToObject(UI));
	UI->SetUIMode(EUIMode::ePORTAL);
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_EQ(Play->GameState->SceneStartDelegate.RemoveAll(UI), 1);
}

TEST_F(UIManagerTest, TheFrameCapFollowsTheModeOnlyOnADesktopOutsideVR)
{
	SetMaxFPS(TEXT("0"));
	UI->SetUIMode(EUIMode::ePORTAL);
	EXPECT_EQ(MaxFPS(), 20.f);
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_EQ(MaxFPS(), 120.f);
	// The game instance finishing its start after the portal is up leaves the portal's cap.
	UI->SetUIMode(EUIMode::ePORTAL);
	Play->GetGameInstance()->OnPostStartGameInstanceDelegate.Broadcast();
	EXPECT_EQ(MaxFPS(), 20.f);

	// A headset keeps its own rate in either mode.
	Play.reset();
	UseDevice(TEXT("StandaloneHMD"));
	Play = std::make_unique<VornicPlayTests::FPlayWorld>();
	UI = Play->GetGameInstance()->GetUIManager();
	SetMaxFPS(TEXT("0"));
	UI->SetUIMode(EUIMode::ePORTAL);
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_EQ(MaxFPS(), 0.f);
}

TEST_F(UIManagerTest, TheTitleChoosesToneAndIcon)
{
	struct FCase
	{
		const TCHAR* Title;
		FName Icon;
		EVornicNewPortalConfirmTone Tone;
		FName Shown;
	};
	const FCase Cases[] = {
		{TEXT("eRRor while saving"), NAME_None, EVornicNewPortalConfirmTone::Danger, TEXT("triangle-alert")},
		{TEXT("SUCCESS"), NAME_None, EVornicNewPortalConfirmTone::Success, TEXT("check")},
		{TEXT("Collaboration"), NAME_None, EVornicNewPortalConfirmTone::Primary, TEXT("triangle-alert")},
		{TEXT("Error"), TEXT("wifi-off"), EVornicNewPortalConfirmTone::Danger, TEXT("wifi-off")},
		{TEXT("Success"), TEXT("save"), EVornicNewPortalConfirmTone::Success, TEXT("save")},
	};
	for (const FCase& Case : Cases)
	{
		const FGuid Guid = UI->ShowMessage(Case.Title, TEXT("Body"), FMessageCallbacks(), false, TEXT("OK"), TEXT("Cancel"), 900, false, nullptr, Case.Icon);
		const UVornicNewPortalDesktopConfirmModal* Modal = UI->GetMessageModal(Guid);
		ASSERT_NE(Modal, nullptr) << TCHAR_TO_UTF8(Case.Title);
		EXPECT_EQ(Modal->GetTone(), Case.Tone) << TCHAR_TO_UTF8(Case.Title);
		EXPECT_EQ(Modal->GetIcon(), Case.Shown) << TCHAR_TO_UTF8(Case.Title);
		EXPECT_TRUE(UI->DismissMessage(Guid));
	}
	EXPECT_FALSE(UI->DismissMessage(FGuid::NewGuid()));
}

TEST_F(UIManagerTest, ButtonsRunCopiesOfTheCallbacksAfterTheBoxIsGone)
{
	TArray<FString> Events;
	UI->OnMessageBoxRemoved.AddLambda([&](const FGuid&) { Events.Add(TEXT("removed")); });
	FGuid Info;
	FGuid Question;
	{
		// The caller's callbacks are gone by the time a button is pressed.
		FMessageCallbacks Callbacks;
		Callbacks.OnConfirm.AddLambda([&] { Events.Add(UI->GetMessageModal(Info) ? TEXT("confirm, box open") : TEXT("confirm")); });
		Info = UI->ShowMessage(TEXT("Saved"), TEXT("Done"), Callbacks);
		FMessageCallbacks Both;
		Both.bShowCancel = true;
		Both.OnConfirm.AddLambda([&] { Events.Add(TEXT("should not run")); });
		Question = UI->ShowMessage(TEXT("Delete"), TEXT("Sure?"), Both, false, TEXT("Confirm"), TEXT("Cancel"));
	}
	const UVornicNewPortalDesktopConfirmModal* InfoBox = UI->GetMessageModal(Info);
	ASSERT_NE(InfoBox, nullptr);
	EXPECT_EQ(InfoBox->GetConfirmLabel(), TEXT("OK"));
	EXPECT_FALSE(VornicUITests::PressMessageButton(UI, Info, false)) << "one button only";
	ASSERT_NE(UI->GetMessageModal(Question), nullptr);
	EXPECT_EQ(UI->GetMessageModal(Question)->GetCancelLabel(), TEXT("Cancel"));

	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, Info, true));
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, Question, false));
	EXPECT_EQ(Events, TArray<FString>({TEXT("removed"), TEXT("confirm"), TEXT("removed")}));
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
}

TEST_F(UIManagerTest, QuittingAsksOnceAndASecondRequestWhileAskingQuits)
{
	ResetEngineExitRequest();
	UI->ShowQuitMessage();
	const FGuid Asked = UI->QuitMessageGuid;
	const UVornicNewPortalDesktopConfirmModal* Question = UI->GetMessageModal(Asked);
	ASSERT_NE(Question, nullptr);
	EXPECT_EQ(Question->GetConfirmLabel(), TEXT("Confirm"));
	EXPECT_FALSE(IsEngineExitRequested());

	// Cancelled, the question is asked again next time.
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, Asked, false));
	EXPECT_FALSE(UI->QuitMessageGuid.IsValid());
	UI->ShowQuitMessage();
	EXPECT_NE(UI->QuitMessageGuid, Asked);
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_FALSE(IsEngineExitRequested());

	// A second request while the question is open quits without a second box.
	UI->ShowQuitMessage();
	EXPECT_TRUE(IsEngineExitRequested());
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
	ResetEngineExitRequest();

	// Confirmed, it quits.
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, UI->QuitMessageGuid, true));
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();
}

TEST_F(UIManagerTest, ADownloadFailureFromAnotherThreadIsOneBoxWithOK)
{
	std::thread([this] { UI->OnDownloadFailed(TEXT("DownloadingFailed"), TEXT("NetworkError")); }).join();
	EXPECT_EQ(UI->NumMessageBoxes(), 0) << "shown on the game thread";
	Play->Tick();
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids()[0]);
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetConfirmLabel(), TEXT("OK"));
	EXPECT_FALSE(VornicUITests::PressMessageButton(UI, UI->GetMessageBoxGuids()[0], false)) << "one button only";
}

TEST_F(UIManagerTest, TheCursorIsTakenForTheBoxesAndGivenBackAfterTheLast)
{
	AVornicController* Controller = Play->LocalController;
	ASSERT_NE(Controller, nullptr);
	Controller->SetShowMouseCursor(false);
	const FGuid First = UI->ShowMessage(TEXT("One"), TEXT("1"), FMessageCallbacks());
	const FGuid Second = UI->ShowMessage(TEXT("Two"), TEXT("2"), FMessageCallbacks());
	EXPECT_TRUE(UI->bPopupCursorShown);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	UI->DismissMessage(First);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	UI->DismissMessage(Second);
	EXPECT_FALSE(UI->bPopupCursorShown);
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());

	// A cursor already shown stays the owner's: closing the box leaves it on.
	Controller->SetShowMouseCursor(true);
	UI->DismissMessage(UI->ShowMessage(TEXT("Three"), TEXT("3"), FMessageCallbacks()));
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
}

TEST_F(UIManagerTest, LoadingOverlaysCloseByTheirOwnGuid)
{
	const FGuid A = UI->ShowLoading(TEXT("Downloading"), true);
	const FGuid B = UI->ShowLoading(TEXT("Unpacking"), false);
	UVornicNewPortalDesktopLoadingOverlay* OverlayA = UI->GetLoadingWidget(A);
	ASSERT_NE(OverlayA, nullptr);
	EXPECT_TRUE(OverlayA->IsInViewport());
	EXPECT_TRUE(OverlayA->ShowsProgress());
	EXPECT_EQ(UI->GetLoadingWidget(FGuid()), nullptr);

	UI->HideLoading(A);
	UI->HideLoading(A);
	UI->HideLoading(FGuid::NewGuid());
	EXPECT_FALSE(OverlayA->IsShown());
	EXPECT_FALSE(OverlayA->IsInViewport());
	EXPECT_EQ(UI->GetLoadingWidget(A), nullptr);
	ASSERT_NE(UI->GetLoadingWidget(B), nullptr);

	UI->ShowMessage(TEXT("Box"), TEXT("Text"), FMessageCallbacks());
	UI->ClearOverlay();
	UI->ClearOverlay();
	EXPECT_EQ(UI->NumLoadings(), 0);
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
}

TEST_F(UIManagerTest, InVRPopupsGoOnTheVisiblePortalElseOnThePopupPanel)
{
	UVornicNewPortalDesktopRoot* Root = Portal()->GetOrCreateRootWidget();
	ASSERT_NE(Root, nullptr);
	Portal()->ShowPortal();
	UI->SetIsVRMode(true);

	// Over the visible portal the box goes on the portal's root, never on the popup panel.
	const FGuid OnPortal = UI->ShowMessage(TEXT("Portal"), TEXT("Box"), FMessageCallbacks());
	UVornicNewPortalDesktopConfirmModal* PortalBox = UI->GetMessageModal(OnPortal);
	ASSERT_NE(PortalBox, nullptr);
	EXPECT_EQ(Root->NumHostedPopups(), 1);
	EXPECT_EQ(UI->PortalHostedPopups, TArray<UUserWidget*>({PortalBox}));
	EXPECT_EQ(UI->VRPopupActor, nullptr);
	UI->DismissMessage(OnPortal);
	EXPECT_EQ(Root->NumHostedPopups(), 0);
	EXPECT_FALSE(Root->IsPopupLayerVisible());

	// Without the portal they stack on the popup panel; the last one withdrawn hides it.
	Portal()->HidePortal();
	const FGuid Box = UI->ShowMessage(TEXT("Below"), TEXT("Box"), FMessageCallbacks());
	const FGuid Loading = UI->ShowLoading(TEXT("Loading"), false);
	AVornicVRPopupGUIActor* Panel = UI->VRPopupActor;
	ASSERT_NE(Panel, nullptr);
	EXPECT_EQ(Panel->GetShownWidget(), UI->GetLoadingWidget(Loading));
	EXPECT_FALSE(Panel->IsBlackedOut()) << "an overlay only dims the scene";
	EXPECT_FALSE(UI->GetMessageModal(Box)->IsBackdropVisible());
	UI->HideLoading(Loading);
	EXPECT_EQ(Panel->GetShownWidget(), UI->GetMessageModal(Box));
	EXPECT_TRUE(Panel->IsBlackedOut()) << "a message box blacks the scene out";
	UI->DismissMessage(Box);
	EXPECT_FALSE(Panel->IsPopupShown());
	EXPECT_EQ(Root->NumHostedPopups(), 0);
}

TEST_F(UIManagerTest, ScreenMessagesLeaveTenSecondsAfterEachArrival)
{
	UI->ShowScreenMessage(TEXT("one"), FLinearColor::Red);
	Play->TickFor(4.0f);
	UI->ShowScreenMessage(TEXT("two"), FLinearColor::Green);
	Play->TickFor(4.0f);
	UI->ShowScreenMessage(TEXT("three"), FLinearColor::Blue);
	auto Texts = [this] {
		TArray<FString> Out;
		for (const UVornicScreenMessage* Line : VornicUITests::ShownScreenMessages(UI))
		{
			Out.Add(Line->MessageText->GetText().ToString());
		}
		return Out;
	};
	EXPECT_EQ(Texts(), TArray<FString>({TEXT("one"), TEXT("two"), TEXT("three")}));
	EXPECT_TRUE(UI->VornicScreenMessageContainer->IsInViewport());
	EXPECT_EQ(VornicUITests::LatestScreenMessageColour(UI), FLinearColor::Blue);
	Play->TickFor(2.5f);
	EXPECT_EQ(Texts(), TArray<FString>({TEXT("two"), TEXT("three")}));
	Play->TickFor(4.0f);
	EXPECT_EQ(Texts(), TArray<FString>({TEXT("three")}));
	Play->TickFor(4.0f);
	EXPECT_TRUE(Texts().IsEmpty());

	// A container that left the viewport is built anew with the next message.
	UVornicScreenMessageContainer* Old = UI->VornicScreenMessageContainer;
	UI->ShowScreenMessage(TEXT("before"), FLinearColor::White);
	Old->RemoveFromParent();
	UI->ShowScreenMessage(TEXT("after"), FLinearColor::White);
	EXPECT_NE(UI->VornicScreenMessageContainer, Old);
	EXPECT_EQ(Texts(), TArray<FString>({TEXT("after")}));
}

TEST_F(UIManagerTest, ScreenMessagesAreCappedInLengthAndInNumber)
{
	// A text past the cap is cut with an ellipsis; one at the cap is shown whole.
	const FString AtCap = FString::ChrN(UVornicUIManager::MaxScreenMessageChars, TCHAR('a'));
	UI->ShowScreenMessage(AtCap, FLinearColor::White);
	EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), AtCap);
	UI->ShowScreenMessage(FString::ChrN(4 * 1024 * 1024, TCHAR('x')), FLinearColor::White);
	const FString Cut = VornicUITests::LatestScreenMessage(UI);
	EXPECT_EQ(Cut.Len(), UVornicUIManager::MaxScreenMessageChars);
	EXPECT_TRUE(Cut.EndsWith(TEXT("\u2026")));

	// A flood of lines keeps the newest, within the cap, whether or not the old ones' time is up.
	Play->TickFor(11.0f);
	for (int32 Index = 0; Index < 3 * UVornicUIManager::MaxScreenMessages; ++Index)
	{
		UI->ShowScreenMessage(FString::Printf(TEXT("line %d"), Index), FLinearColor::White);
	}
	const TArray<UVornicScreenMessage*> Shown = VornicUITests::ShownScreenMessages(UI);
	ASSERT_EQ(Shown.Num(), UVornicUIManager::MaxScreenMessages);
	EXPECT_LE(UI->ScreenMessages.Num(), UVornicUIManager::MaxScreenMessages);
	EXPECT_EQ(Shown[0]->MessageText->GetText().ToString(), FString::Printf(TEXT("line %d"), 2 * UVornicUIManager::MaxScreenMessages));
	EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), FString::Printf(TEXT("line %d"), 3 * UVornicUIManager::MaxScreenMessages - 1));
	// Their timers still take each line away in its turn.
	Play->TickFor(11.0f);
	EXPECT_TRUE(VornicUITests::ShownScreenMessages(UI).IsEmpty());
}

// A kept line (what goes on while it goes on) outlives every line's time and a flood of newer lines,
// and goes when it is removed.
TEST_F(UIManagerTest, AKeptScreenMessageStaysUntilItIsRemoved)
{
	const FGuid Kept = UI->ShowKeptScreenMessage(TEXT("kept"), FLinearColor::Red);
	ASSERT_TRUE(Kept.IsValid());
	for (int32 Index = 0; Index < 2 * UVornicUIManager::MaxScreenMessages; ++Index)
	{
		UI->ShowScreenMessage(FString::Printf(TEXT("line %d"), Index), FLinearColor::White);
	}
	TArray<UVornicScreenMessage*> Shown = VornicUITests::ShownScreenMessages(UI);
	ASSERT_EQ(Shown.Num(), UVornicUIManager::MaxScreenMessages);
	EXPECT_EQ(Shown[0]->MessageText->GetText().ToString(), TEXT("kept"));
	Play->TickFor(11.0f);
	Shown = VornicUITests::ShownScreenMessages(UI);
	ASSERT_EQ(Shown.Num(), 1);
	EXPECT_EQ(Shown[0]->MessageText->GetText().ToString(), TEXT("kept"));
	UI->RemoveScreenMessage(Kept);
	EXPECT_TRUE(VornicUITests::ShownScreenMessages(UI).IsEmpty());
}

TEST_F(UIManagerTest, TheNoticeIgnoresCaseAndAnEmptyTextClearsIt)
{
	UI->SetConnectionNotice(TEXT("Reconnecting..."));
	EXPECT_EQ(UI->GetConnectionNotice(), TEXT("Reconnecting..."));
	EXPECT_TRUE(UI->NoticeTickerHandle.IsValid());
	// The same text in other letter case changes nothing (the engine's string equality ignores case,
	// so the text is compared exactly here).
	UI->SetConnectionNotice(TEXT("RECONNECTING..."));
	EXPECT_TRUE(UI->GetConnectionNotice().Equals(TEXT("Reconnecting..."), ESearchCase::CaseSensitive)) << TCHAR_TO_UTF8(*UI->GetConnectionNotice());
	// On the desktop no VR pill is made.
	EXPECT_EQ(UI->NoticeVR, nullptr);
	UI->SetConnectionNotice(FString());
	EXPECT_TRUE(UI->GetConnectionNotice().IsEmpty());
	EXPECT_FALSE(UI->NoticeTickerHandle.IsValid());
}

TEST_F(UIManagerTest, InVRTheNoticePillKeepsOffTheCountersCorner)
{
	Play->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	ASSERT_TRUE(Play->LocalController->IsVRMode());
	for (const auto& [CounterCorner, PillCorner] :
		{TPair<int32, EVornicFpsCorner>(1, EVornicFpsCorner::TopRight), TPair<int32, EVornicFpsCorner>(3, EVornicFpsCorner::TopLeft)})
	{
		UI->FpsPosition = CounterCorner;
		UI->SetConnectionNotice(TEXT("Reconnecting"));
		ASSERT_TRUE(UI->NoticeActor.IsValid());
		EXPECT_EQ(UI->NoticeActor->GetCorner(), PillCorner);
		EXPECT_EQ(UI->NoticeActor->GetPresentedWidget(), UI->NoticeVR);
		UI->SetConnectionNotice(FString());
		EXPECT_FALSE(UI->NoticeActor.IsValid());
	}
}

// A headset shows no screen lines: the kept ones (a recording of the user's microphone) are shown
// in a pill of their own in a lower corner the frame counter leaves, oldest first, for as long as
// they are kept, also when the user puts the headset on after the line came.
TEST_F(UIManagerTest, InVRTheKeptLinesAreShownInTheHeadsetToo)
{
	auto Shown = [&]() -> FString {
		const AVornicSceneUIFpsCounterActor* Actor = UI->KeptLinesActor.Get();
		return Actor && UI->KeptLinesVR && Actor->GetPresentedWidget() == UI->KeptLinesVR ? UI->KeptLinesVR->GetText() : FString();
	};
	const FGuid Early = UI->ShowKeptScreenMessage(TEXT("Recording: the scene is recording your microphone"), FLinearColor::Red);
	UI->ShowScreenMessage(TEXT("an ordinary line"), FLinearColor::White);
	EXPECT_EQ(UI->KeptLinesVR, nullptr) << "on the desktop the screen shows it";

	Play->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	ASSERT_TRUE(Play->LocalController->IsVRMode());
	Play->TickFor(1.0f);
	EXPECT_EQ(Shown(), TEXT("Recording: the scene is recording your microphone"));
	EXPECT_EQ(UI->KeptLinesActor->GetCorner(), EVornicFpsCorner::BottomLeft);

	UI->FpsPosition = static_cast<int32>(EVornicFpsCorner::BottomLeft);
	const FGuid Later = UI->ShowKeptScreenMessage(TEXT("Listening"), FLinearColor::Red);
	EXPECT_EQ(Shown(), TEXT("Recording: the scene is recording your microphone\nListening"));
	EXPECT_EQ(UI->KeptLinesActor->GetCorner(), EVornicFpsCorner::BottomRight);
	UI->RemoveScreenMessage(Early);
	EXPECT_EQ(Shown(), TEXT("Listening"));
	UI->RemoveScreenMessage(Later);
	EXPECT_FALSE(UI->KeptLinesActor.IsValid());
	EXPECT_FALSE(UI->NoticeTickerHandle.IsValid());
}

TEST_F(UIManagerTest, TheCounterReadsItsCornerAndShowsARateFromTheSecondSample)
{
	ASSERT_TRUE(FVornicDatabaseManager::Get()->IsDBInitialized());
	FVornicDatabaseManager::Get()->UpdateShowFPS(true);
	// The counter shows for a viewer in a navigation mode.
	Play->LocalController->SetIsCollabProxy(true);
	Play->LocalController->SetProxyState(ENavigationMode::eDesktop, EDeviceCategory::eDesktopComputer, false);
	for (const auto& [Stored, Corner] : {TPair<int32, EVornicFpsCorner>(7, EVornicFpsCorner::BottomLeft),
			 TPair<int32, EVornicFpsCorner>(-2, EVornicFpsCorner::TopRight), TPair<int32, EVornicFpsCorner>(2, EVornicFpsCorner::BottomRight)})
	{
		GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("FpsPosition"), Stored, GGameUserSettingsIni);
		UI->RefreshFpsCounter();
		ASSERT_TRUE(UI->bShowFPS);
		ASSERT_NE(UI->FpsCounter, nullptr);
		EXPECT_EQ(UI->FpsCounter->GetCorner(), Corner) << Stored;
	}
	GConfig->RemoveKey(TEXT("VornicNewPortal"), TEXT("FpsPosition"), GGameUserSettingsIni);

	// Hidden, the counter forgets its sample; the first tick after showing it has no rate.
	FVornicDatabaseManager::Get()->UpdateShowFPS(false);
	UI->RefreshFpsCounter();
	EXPECT_FALSE(UI->FpsCounter->IsInViewport());
	FVornicDatabaseManager::Get()->UpdateShowFPS(true);
	UI->RefreshFpsCounter();
	EXPECT_TRUE(UI->FpsCounter->IsInViewport());
	const int32 Before = UI->FpsCounter->GetFps();
	// 30 frames in half a second.
	Play->TickFor(0.5f, 1.0f / 60.0f);
	UI->TickFpsCounter(0.f);
	EXPECT_NE(UI->FpsCounter->GetFps(), Before);
	EXPECT_EQ(UI->FpsCounter->GetFps(), 60);
	FVornicDatabaseManager::Get()->UpdateShowFPS(false);
}

TEST_F(UIManagerTest, TheMemoryLineShowsKnownFiguresInGibibytes)
{
	struct FCase
	{
		int64 Main;
		int64 Graphics;
		const TCHAR* Line;
	};
	const FCase Cases[] = {
		{-1, -1, TEXT("")},
		{3LL << 29, -1, TEXT("RAM 1.5 GB\nGPU - GB")},
		{-1, 1LL << 30, TEXT("RAM - GB\nGPU 1.0 GB")},
		{0, 5LL << 28, TEXT("RAM 0.0 GB\nGPU 1.2 GB")},
	};
	for (const FCase& Case : Cases)
	{
		UI->MemoryReadout.Set(Case.Main, Case.Graphics);
		EXPECT_EQ(UI->DescribeMemory(), Case.Line);
	}
}
