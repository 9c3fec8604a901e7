// A standalone desktop user with the pawn's interaction handler, and the blocking nodes and panels
// that the interaction tests point at.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "InteractionTestTypes.h"
#include "../Tools/ToolTestNode.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>

namespace VornicInteractionTests
{
	class FDesktopInteractionTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			// A floor, so that the user stands still in front of what the tests place.
			AddBox(Play->GetWorld()->SpawnActor<AActor>(), FVector(0, 0, -50), FVector(5000, 5000, 50));
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Pawn = Cast<AVornicDesktopCharacter>(Player->GetPawn());
			ASSERT_NE(Pawn, nullptr);
			Handler = Pawn->InteractionHandler;
			ASSERT_NE(Handler, nullptr);
			Play->Tick();
			ASSERT_TRUE(Handler->IsLocallyControlledHandler());
			Eye = Pawn->CameraComponent->GetComponentLocation();
		}
		void TearDown() override { Play.reset(); }

		static UBoxComponent* AddBox(AActor* Owner, const FVector& At, const FVector& HalfSize)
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

		// A node with a blocking box (its bounds) at the place and, on a channel, a counting action.
		AVornicTransformNode* MakeNode(const FVector& At, TriggerChannel Channel = TriggerChannel::Channel_Null, UCountingAction** OutAction = nullptr)
		{
			AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AToolTestNode>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(At);
			AddBox(Node, At, FVector(20, 20, 20));
			if (Channel != TriggerChannel::Channel_Null)
			{
				UCountingAction* Action = NewObject<UCountingAction>(Node);
				Action->SetChannel(Channel);
				Node->SetInteractionComponent(Action, Channel);
				Node->AddInteractionComp(Action);
				if (OutAction)
				{
					*OutAction = Action;
				}
			}
			return Node;
		}

		AVornicTransformNode* GrabbableNode(const FVector& At)
		{
			AVornicTransformNode* Node = MakeNode(At);
			Node->MakeNodeGrabbable(true);
			return Node;
		}

		// An active panel in front of the view.
		ACountingPanel* MakePanel(const FVector& At)
		{
			ACountingPanel* Panel = Play->GetWorld()->SpawnActor<ACountingPanel>();
			AddBox(Panel, At, FVector(5, 50, 50));
			Panel->ActivateGUI();
			Play->GameState->GetSceneManager()->RegisterGUIActor(Panel);
			return Panel;
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		AVornicController* Player = nullptr;
		AVornicDesktopCharacter* Pawn = nullptr;
		UVornicInteractionHandler* Handler = nullptr;
		FVector Eye = FVector::ZeroVector;
	};
}
