// A standalone viewer whose local user possesses one headset pawn, optionally with a scripted
// headset: the pawn is spawned owned by the local controller (as the controller spawns pawns), and
// the engine clock and the script advance together.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "../VR/VRSessionFixture.h"

#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "ScriptedXRSystem.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace VornicHeadsetTests
{
	constexpr float Frame = 1.0f / 50.0f;
	constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();

	using VornicVRTests::AddBox;

	class FHeadsetTest : public testing::Test
	{
	protected:
		// The world, with the script playing when one is given (no XR system otherwise).
		void StartWorld(const FXRScript* Script)
		{
			if (Script)
			{
				System = FScriptedXRSystem::Install(*Script);
			}
			// The device as this world's start detects it (with the headset when one is installed).
			VornicVRTests::DetectDeviceAnew();
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			if (UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager())
			{
				UI->SetUIMode(EUIMode::eSCENE);
			}
			// The desktop start switched the display off; a headset pawn runs with it on.
			if (System.IsValid())
			{
				System->EnableHMD(true);
			}
		}

		template <typename T>
		T* SpawnPawn(const FVector& At, const FRotator& Facing = FRotator::ZeroRotator)
		{
			FActorSpawnParameters Params;
			Params.Owner = Player;
			T* Pawn = Play->GetWorld()->SpawnActor<T>(T::StaticClass(), At, Facing, Params);
			EXPECT_NE(Pawn, nullptr);
			if (Pawn)
			{
				Player->Possess(Pawn);
				Tick();
			}
			return Pawn;
		}

		// A floor whose top is at height 0: a "ground" node when asked, else a plain actor.
		AVornicTransformNode* AddFloor(bool bGroundNode)
		{
			if (!bGroundNode)
			{
				AddBox(Play->GetWorld()->SpawnActor<AActor>(), FVector(0, 0, -50), FVector(5000, 5000, 50));
				return nullptr;
			}
			AVornicTransformNode* Ground = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			Ground->SetNodeMobility(EComponentMobility::Movable);
			AddBox(Ground, FVector(0, 0, -50), FVector(5000, 5000, 50));
			Ground->SetNodeAttribute(TEXT("ground"), TEXT("true"));
			return Ground;
		}

		// The scripted headset advances with the engine's frames.
		void Tick() { Play->Tick(Frame); }

		void RunFor(double Seconds)
		{
			for (int32 Frames = FMath::RoundToInt(Seconds / Frame); Frames > 0; --Frames)
			{
				Tick();
			}
		}

		void TearDown() override
		{
			Play.reset();
			if (System.IsValid())
			{
				System->Uninstall();
			}
			System.Reset();
			VornicVRTests::ForgetDevice();
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
		AVornicController* Player = nullptr;
	};
}
