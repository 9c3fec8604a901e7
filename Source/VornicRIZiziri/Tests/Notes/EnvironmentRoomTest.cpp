// Two viewers in one room on the in-process relay: an environment edit made on one is applied on the
// other through its own environment tool and is not sent back; two edits within 0.1 s both arrive.
#include "../RoomClock/RoomMachines.h"

#include "Characters/VornicController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// The scene UI's environment tool of one machine.
	struct FEnvironmentTool
	{
		explicit FEnvironmentTool(FViewerMachine& Machine)
		{
			Machine.Local->ClientSetHUD(AVornicHUD::StaticClass());
			AVornicHUD* Hud = Machine.Local->GetHUD<AVornicHUD>();
			Hud->PlayerOwner = Machine.Local;
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Hud->SceneUIController = Shell;
			Shell->Root = NewObject<UVornicSceneUIRoot>(Hud);
			Panel = NewObject<UVornicSceneUIEnvironmentPanel>(Shell->Root);
			Shell->Root->EnvironmentPanel = Panel;
			Env = NewObject<UVornicSceneUIEnvironmentController>(Shell);
			Env->Owner = Shell;
			Shell->EnvironmentController = Env;
			UVornicSceneUIColorPickerController* Picker = NewObject<UVornicSceneUIColorPickerController>(Shell);
			Picker->Owner = Shell;
			Shell->ColorPickerController = Picker;
			Env->BindRoot(Shell->Root);
			Picker->BindRoot(Shell->Root);
		}

		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUIEnvironmentPanel* Panel = nullptr;
		UVornicSceneUIEnvironmentController* Env = nullptr;
	};

	class EnvironmentRoom : public ::testing::Test
	{
	protected:
		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				Host.Frame();
				Guest.Frame();
				Relay.Deliver();
			}
		}

		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(EnvironmentRoom, AnEditAppliesOnTheOtherViewerWithoutEchoAndTwoQuickEditsBothArrive)
{
	FEnvironmentTool HostTool(Host);
	FEnvironmentTool GuestTool(Guest);
	Frames(12);
	for (const FEnvironmentTool* Tool : {&HostTool, &GuestTool})
	{
		ASSERT_NE(Tool->Env->GetGameState(), nullptr);
		ASSERT_NE(Tool->Env->GetRpcCaller(), nullptr);
	}
	ASSERT_NE(UVornicCollabSceneSession::GetActive(Host.Machine.GameState), nullptr);
	const int32 Before = Relay.Of(TEXT("env")).Num();

	// Fog density, then exposure within the same 0.1 s.
	HostTool.Panel->UserSlide(TEXT("Env.FogDensity"), 100.f);
	Host.Frame();
	HostTool.Panel->UserSlide(TEXT("Env.Exposure"), 0.f);
	Relay.Deliver();
	Frames(12);
	const FVornicRenderInfo& OnGuest = Guest.Machine.GameState->SceneRenderInfo;
	EXPECT_NEAR(OnGuest.FogDensity, 2.0, 1e-6);
	EXPECT_EQ(OnGuest.ExposureOffset, -2.f);
	const FVornicRenderInfo& OnHost = Host.Machine.GameState->SceneRenderInfo;
	EXPECT_NEAR(OnHost.FogDensity, 2.0, 1e-6);
	EXPECT_EQ(OnHost.ExposureOffset, -2.f);

	// A colour and a toggle travel too; only the host's edits were ever sent.
	HostTool.Panel->UserPickColor(TEXT("Env.FogColor"), FLinearColor(1.f, 0.25f, 0.f, 1.f));
	HostTool.Panel->UserToggle(TEXT("Env.Fog"), true);
	Frames(12);
	EXPECT_EQ(OnGuest.FogColor, FLinearColor(1.f, 0.25f, 0.f, 1.f));
	EXPECT_TRUE(OnGuest.bFogEnabled);
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("env"));
	EXPECT_EQ(Sent.Num() - Before, 4) << "one event per edit, none echoed back";

	// A key the tool does not know is still told to the room, and changes nothing here.
	const FVornicRenderInfo Unchanged = OnHost;
	HostTool.Env->HandleEnvValue(TEXT("Env.Unknown"), 42.f);
	HostTool.Env->HandleEnvToggle(TEXT("Env.Unknown"), true);
	Frames(12);
	EXPECT_EQ(Relay.Of(TEXT("env")).Num() - Sent.Num(), 2);
	EXPECT_EQ(OnHost.ExposureOffset, Unchanged.ExposureOffset);
	EXPECT_NEAR(OnHost.FogDensity, Unchanged.FogDensity, 1e-9);
	EXPECT_FALSE(HostTool.Env->bHasPendingRenderInfo);
}

// While only the host may interact, a guest's environment edit changes nothing on the host.
TEST_F(EnvironmentRoom, WhileOnlyTheHostMayInteractAGuestsEditIsDropped)
{
	FEnvironmentTool HostTool(Host);
	FEnvironmentTool GuestTool(Guest);
	Frames(12);
	Host.Session->SetPermission(false, true);
	Frames(2);
	ASSERT_FALSE(Guest.Session->bPermInteract);
	const float Before = Host.Machine.GameState->SceneRenderInfo.ExposureOffset;
	Guest.Session->NotifyEnvValue(TEXT("Env.Exposure"), 0.f);
	Frames(12);
	EXPECT_EQ(Host.Machine.GameState->SceneRenderInfo.ExposureOffset, Before);
}

// A peer's toggle is read as a boolean (the number, the JSON boolean or the text "true"); the
// background edit names the empty key.
TEST_F(EnvironmentRoom, AToggleGivenAsABooleanSwitchesAndTheBackgroundEditNamesTheEmptyKey)
{
	FEnvironmentTool HostTool(Host);
	FEnvironmentTool GuestTool(Guest);
	Frames(12);
	ASSERT_FALSE(Guest.Machine.GameState->SceneRenderInfo.bFogEnabled);
	const TSharedRef<FJsonObject> Toggle = MakeShared<FJsonObject>();
	Toggle->SetStringField(TEXT("op"), TEXT("toggle"));
	Toggle->SetStringField(TEXT("key"), TEXT("Env.Fog"));
	Toggle->SetStringField(TEXT("v"), TEXT("true"));
	Host.Session->SendEv(TEXT("env"), Toggle);
	Frames(12);
	EXPECT_TRUE(Guest.Machine.GameState->SceneRenderInfo.bFogEnabled);

	Host.Session->NotifyEnvBackground(2);
	Frames(2);
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("env"));
	ASSERT_FALSE(Sent.IsEmpty());
	EXPECT_EQ(VornicCollab::JsonString(Sent.Last(), TEXT("op"), FString()), TEXT("bg"));
	EXPECT_TRUE(Sent.Last()->HasTypedField<EJson::String>(TEXT("key")));
	EXPECT_EQ(VornicCollab::JsonString(Sent.Last(), TEXT("key"), TEXT("?")), FString());
}
