// The controller's own keys pressed on a desktop: Escape goes back once per press (its release is
// not a second back step), other keys of the back action go back on release, Escape first hides an
// open menu, nothing happens while a package is saved, F2 toggles full screen, and removing a key
// drops every mapping on it.
#include "../GUI/UIManagerProbe.h"
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicController.h"
#include "Engine/WindowMode.h"
#include "EnhancedInputSubsystems.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/PlayerInput.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "InputAction.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "System/VornicGameInstance.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	class ControllerKeys : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Play->Tick();
			HUD = Cast<AVornicHUD>(Player->GetHUD());
			ASSERT_NE(HUD, nullptr);
			UI = Play->GetGameInstance()->GetUIManager();
			ASSERT_NE(UI, nullptr);
			// Before any scene the back action asks to quit, and quits when asked while the question is open.
			HUD->ShowWidget(ENavigationMode::eNone);
		}
		void TearDown() override
		{
			FVornicVRPackageManager::Get().bSavingPackage = false;
			Play.reset();
			ResetEngineExitRequest();
		}

		// One frame with the key's event.
		void Key(const FKey& Key, EInputEvent Event)
		{
			Player->InputKey(FInputKeyParams(Key, Event, Event == IE_Released ? 0.0 : 1.0));
			Play->Tick();
		}
		int32 QuitQuestions() const
		{
			int32 Count = 0;
			for (const FGuid& Guid : UI->GetMessageBoxGuids())
			{
				const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Guid);
				Count += Box && Box->GetTitleText() == TEXT("Quit") ? 1 : 0;
			}
			return Count;
		}
		static int32 FullScreenCommands()
		{
			TArray<FString> History;
			IConsoleManager::Get().GetConsoleHistory(TEXT(""), History);
			int32 Count = 0;
			for (const FString& Line : History)
			{
				Count += Line == TEXT("FULLSCREEN") ? 1 : 0;
			}
			return Count;
		}

		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
		AVornicHUD* HUD = nullptr;
		UVornicUIManager* UI = nullptr;
	};
}

TEST_F(ControllerKeys, EscapeGoesBackOncePerPressAndTheBackActionsOtherKeysOnRelease)
{
	Key(EKeys::Escape, IE_Pressed);
	EXPECT_EQ(QuitQuestions(), 1);
	Key(EKeys::Escape, IE_Released);
	Play->Tick();
	EXPECT_EQ(QuitQuestions(), 1);
	EXPECT_FALSE(IsEngineExitRequested()) << "one press asked once; a second back step would have quit";

	// The back action held by another key goes back when it is let go: with the question open, it quits.
	ASSERT_NE(Player->IABack, nullptr);
	UEnhancedInputLocalPlayerSubsystem* Input = Player->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
	ASSERT_NE(Input, nullptr);
	Input->InjectInputForAction(Player->IABack, FInputActionValue(1.0f));
	Play->Tick();
	EXPECT_FALSE(IsEngineExitRequested());
	Play->Tick();
	EXPECT_TRUE(IsEngineExitRequested());
}

TEST_F(ControllerKeys, EscapeHidesAnOpenMenuFirst)
{
	HUD->ShowWidget(ENavigationMode::eDesktop);
	HUD->ShowMenu(true);
	ASSERT_TRUE(HUD->IsMenuShown());
	Key(EKeys::Escape, IE_Pressed);
	Key(EKeys::Escape, IE_Released);
	EXPECT_FALSE(HUD->IsMenuShown());
	EXPECT_EQ(QuitQuestions(), 0);
	HUD->ShowWidget(ENavigationMode::eNone);
	Key(EKeys::Escape, IE_Pressed);
	EXPECT_EQ(QuitQuestions(), 1);
}

TEST_F(ControllerKeys, WhileAPackageIsSavedEscapeAndF2OfThatFrameDoNothing)
{
	const int32 Before = FullScreenCommands();
	FWindowMode::Set(EWindowMode::Windowed);
	FVornicVRPackageManager::Get().bSavingPackage = true;
	Key(EKeys::F2, IE_Pressed);
	Player->InputKey(FInputKeyParams(EKeys::Escape, IE_Pressed, 1.0));
	Key(EKeys::F2, IE_Released);
	Key(EKeys::Escape, IE_Released);
	EXPECT_EQ(QuitQuestions(), 0);
	EXPECT_EQ(FullScreenCommands(), Before);

	EXPECT_EQ(FWindowMode::Get(), EWindowMode::Windowed);

	// Saved, F2 toggles full screen when it is let go, and back with the next stroke.
	FVornicVRPackageManager::Get().bSavingPackage = false;
	Key(EKeys::F2, IE_Pressed);
	EXPECT_EQ(FullScreenCommands(), Before);
	Key(EKeys::F2, IE_Released);
	EXPECT_EQ(FullScreenCommands(), Before + 1);
	EXPECT_EQ(FWindowMode::Get(), EWindowMode::WindowedFullscreen);
	EXPECT_EQ(QuitQuestions(), 0);
	Key(EKeys::F2, IE_Pressed);
	Key(EKeys::F2, IE_Released);
	EXPECT_EQ(FWindowMode::Get(), EWindowMode::Windowed);
}

// The viewer's own save of a package holds Escape off until it has finished.
TEST_F(ControllerKeys, EscapeDoesNothingWhileTheViewerSavesAPackage)
{
	const VornicTests::FScratchFolder Folder("vornic-keys-save");
	ASSERT_TRUE(Folder.IsValid());
	FVRPackageSaveData Data;
	Data.World = Play->GetWorld();
	Data.Folder = UTF8_TO_TCHAR(Folder.Path("").c_str());
	Data.Name = TEXT("Keys");
	bool bSaved = false;
	Data.OnSaved.BindLambda([&bSaved](bool, const FString&) { bSaved = true; });
	FVornicVRPackageGameManager::Get().SaveVRPackage(Data);
	ASSERT_FALSE(bSaved);
	// Input frames only: the save's completion, which comes through the game thread's queue, waits.
	Player->InputKey(FInputKeyParams(EKeys::Escape, IE_Pressed, 1.0));
	Player->PlayerTick(1.f / 60.f);
	Player->InputKey(FInputKeyParams(EKeys::Escape, IE_Released, 0.0));
	Player->PlayerTick(1.f / 60.f);
	EXPECT_EQ(QuitQuestions(), 0);

	ASSERT_TRUE(VornicTests::PumpUntil([&] {
		Play->Tick();
		return bSaved;
	}, 60.0));
	Key(EKeys::Escape, IE_Pressed);
	EXPECT_EQ(QuitQuestions(), 1);
}

TEST_F(ControllerKeys, RemovingAKeyDropsEveryActionAndAxisOnItAndNothingElse)
{
	UPlayerInput* Input = Player->PlayerInput;
	ASSERT_NE(Input, nullptr);
	Input->ActionMappings.Reset();
	Input->AxisMappings.Reset();
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Jump"), EKeys::SpaceBar));
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Fire"), EKeys::LeftMouseButton));
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Climb"), EKeys::SpaceBar, true));
	Input->AddAxisMapping(FInputAxisKeyMapping(TEXT("MoveUp"), EKeys::SpaceBar));
	Input->AddAxisMapping(FInputAxisKeyMapping(TEXT("MoveForward"), EKeys::W));

	Player->RemoveKeyMapping(EKeys::SpaceBar);
	ASSERT_EQ(Input->ActionMappings.Num(), 1);
	EXPECT_EQ(Input->ActionMappings[0].ActionName, FName(TEXT("Fire")));
	ASSERT_EQ(Input->AxisMappings.Num(), 1);
	EXPECT_EQ(Input->AxisMappings[0].AxisName, FName(TEXT("MoveForward")));
}
