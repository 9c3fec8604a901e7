// A standalone viewer with a scripted headset: the local user possesses a headset pawn standing on
// a floor, with a ground node ahead of it to teleport onto.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "../Play/ViewerRoomFixture.h"

#include "Characters/VornicVRDeviceCharacters.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "ScriptedXRSystem.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>

namespace VornicVRTests
{
	constexpr int32 Right = AVornicVRCharacter::RightHandId;
	constexpr int32 Left = AVornicVRCharacter::LeftHandId;

	constexpr float Frame = 1.0f / 50.0f;

	inline UBoxComponent* AddBox(AActor* Owner, const FVector& At, const FVector& HalfSize)
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		if (Owner->GetRootComponent())
		{
			Box->SetupAttachment(Owner->GetRootComponent());
		}
		else
		{
			Owner->SetRootComponent(Box);
		}
		Box->SetBoxExtent(HalfSize);
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetWorldLocation(At);
		return Box;
	}

	// The viewer detects its device once per process; a test that needs the device seen with the XR
	// system it installed starts from an undetected device, and leaves one behind for the next test.
	inline void ForgetDevice()
	{
		*FVornicHardwareManager::Get() = FVornicHardwareManager();
	}

	inline void DetectDeviceAnew()
	{
		ForgetDevice();
		FVornicHardwareManager::Get()->Init();
	}

	// A headset at eye height looking ahead, and the right controller held forward.
	inline FXRScript StandingScript(const FRotator& RightAim = FRotator(-20.0, 0.0, 0.0))
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::Tracked, FVector(30.0, 20.0, 120.0), RightAim);
		Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
		return Script;
	}

	// A room on the loopback (see FViewerRoomTest) while a scripted headset plays, for every machine
	// of the process.
	class FHeadsetRoomTest : public VornicPlayTests::FViewerRoomTest
	{
	protected:
		void OpenHeadsetRoom(const FXRScript& Script, int32 NumClients)
		{
			System = FScriptedXRSystem::Install(Script);
			OpenRoom(NumClients);
		}

		// The host gives a joined client a headset pawn of class T; OutOwnCopy is that client's copy
		// once the client controls it.
		template <typename T>
		T* GiveHeadsetPawn(int32 Index, T*& OutOwnCopy)
		{
			OutOwnCopy = nullptr;
			AVornicController* OnHost = ServerPlayer(Index);
			T* Pawn = OnHost ? Host->SpawnActor<T>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator) : nullptr;
			if (Pawn)
			{
				OnHost->Possess(Pawn);
				EXPECT_TRUE(Session->TickUntil([&] {
					OutOwnCopy = CopyOn(Index, Pawn);
					return OutOwnCopy && OutOwnCopy->IsLocallyControlled();
				}));
			}
			return Pawn;
		}

		void TearDown() override
		{
			FViewerRoomTest::TearDown();
			if (System.IsValid())
			{
				System->Uninstall();
			}
			System.Reset();
		}

		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
	};

	class FVRSessionTest : public testing::Test
	{
	protected:
		// Starts the world with the script playing and the pawn of class T at Start.
		template <typename T = AVornicVROculusCharacter>
		T* Start(const FXRScript& Script, const FVector& StartAt = FVector(0.0, 0.0, 100.0))
		{
			System = FScriptedXRSystem::Install(Script);
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Player = Play->LocalController;
			EXPECT_NE(Player, nullptr);
			if (!Player)
			{
				return nullptr;
			}
			if (UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager())
			{
				UI->SetUIMode(EUIMode::eSCENE);
			}
			if (AVornicViewerGameState* GameState = Play->GameState)
			{
				FVornicPermissionGUISettingData Permissions;
				Permissions.bVRWalkingEnabled = Permissions.bVRStrafeEnabled = Permissions.bVRTurningEnabled = Permissions.bVRTeleportationEnabled = true;
				GameState->VornicFeatureManagerInstance->SetPermGUISettings(Permissions);
			}
			// The floor, and a ground node 3 m ahead whose top is 10 cm above it.
			AddBox(Play->GetWorld()->SpawnActor<AActor>(), FVector(0, 0, -50), FVector(5000, 5000, 50));
			Ground = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			Ground->SetNodeMobility(EComponentMobility::Movable);
			AddBox(Ground.Get(), FVector(300, 0, 5), FVector(150, 150, 5));
			FActorSpawnParameters Params;
			T* Pawn = Play->GetWorld()->SpawnActor<T>(T::StaticClass(), StartAt, FRotator::ZeroRotator, Params);
			EXPECT_NE(Pawn, nullptr);
			if (!Pawn)
			{
				return nullptr;
			}
			VR = Pawn;
			Player->Possess(Pawn);
			Play->Tick(Frame);
			return Pawn;
		}

		void TearDown() override
		{
			Play.reset();
			if (System.IsValid())
			{
				System->Uninstall();
			}
			System.Reset();
		}

		void RunTo(double Seconds)
		{
			while (System->GetTime() < Seconds - 1e-6)
			{
				Play->Tick(Frame);
			}
		}

		void RunFor(double Seconds) { RunTo(System->GetTime() + Seconds); }

		AVornicVRCharacter* Pawn() const { return VR.Get(); }

		// A movable, grabbable node: a 10 cm box at At.
		AVornicTransformNode* GrabbableNodeAt(const FVector& At)
		{
			AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			AddBox(Node, At, FVector(5.0));
			Node->MakeNodeGrabbable(true);
			return Node;
		}

		static FXRScript StandingScript(const FRotator& RightAim = FRotator(-20.0, 0.0, 0.0)) { return VornicVRTests::StandingScript(RightAim); }

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
		AVornicController* Player = nullptr;
		TWeakObjectPtr<AVornicVRCharacter> VR;
		TWeakObjectPtr<AVornicTransformNode> Ground;
	};
}
