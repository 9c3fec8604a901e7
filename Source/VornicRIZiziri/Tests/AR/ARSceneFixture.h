// The scene the AR pawn tests work on: a root document node holding a box that blocks traces and an
// object node with the same box as its mesh, so that the scene has a bound (the ring's size, the
// ground).
#pragma once

#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"

#include "Characters/AR/VornicARPawn.h"
#include "Characters/VornicController.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Interaction/VornicInputHandler.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

namespace VornicARTests
{
	// Min and Max are the box's corners relative to the root, which stays at the origin.
	inline AVornicDocumentNode* SpawnBoxScene(VornicPlayTests::FPlayWorld& Play, const FVector& Min, const FVector& Max)
	{
		UWorld* World = Play.GetWorld();
		AVornicDocumentNode* Root = World->SpawnActor<AVornicDocumentNode>();
		Root->SetNodeMobility(EComponentMobility::Movable);
		UBoxComponent* Box = NewObject<UBoxComponent>(Root);
		Box->SetupAttachment(Root->GetBaseComponent());
		Box->SetBoxExtent((Max - Min) * 0.5);
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetRelativeLocation((Max + Min) * 0.5);

		AVornic3DObjectNode* Shape = World->SpawnActor<AVornic3DObjectNode>();
		Shape->SetNodeMobility(EComponentMobility::Movable);
		EXPECT_TRUE(Shape->SetParent_Internal(Root, FAttachmentTransformRules::KeepRelativeTransform));
		Shape->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(Min, Max));
		bool bBuilt = false;
		Shape->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		// The mesh is built off the game thread.
		EXPECT_TRUE(VornicTests::PumpUntil([&] {
			Play.Tick();
			return bBuilt;
		}, 120.0));
		EXPECT_TRUE(Root->GetOverallBoundingBox().IsValid);
		return Root;
	}

	// Finger Id touching down, moving or lifting, as the input actions and the pawn's input handler
	// see it.
	inline void TouchFinger(AVornicController* Player, AVornicARPawn* Pawn, int32 Id, ETouchType::Type Type, const FVector2D& At)
	{
		Player->InputTouch(uint32(Id), Type, At, 1.0f, 0);
		if (Type == ETouchType::Began)
		{
			Pawn->InputHandler->BeginClick(Id);
		}
		else if (Type == ETouchType::Ended)
		{
			Pawn->InputHandler->EndClick(Id);
		}
		else
		{
			Pawn->InputHandler->UpdateInput(0.0f, Id);
		}
	}
}
