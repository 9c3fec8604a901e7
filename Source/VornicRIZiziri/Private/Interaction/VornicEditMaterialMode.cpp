/*
 * Lets the user pick a material by pressing on an object and releasing. Enabling the mode creates
 * one entry per interaction id; while an id is pressed, each tick traces its target and moves the
 * highlight along. Release traces nothing itself: it broadcasts the material of the target that
 * the last tick left in the entry.
 */
#include "Interaction/VornicEditMaterialMode.h"

#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "GUI/VornicGUIActor.h"
#include "Data/VornicPackage.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The node's material when it has one with its basic material present.
	AVornicMaterial* PickableMaterial(AVornic3DObjectNode* Node)
	{
		AVornicMaterial* Material = IsValid(Node) ? Node->GetMaterial_Internal(0, false) : nullptr;
		return IsValid(Material) && Material->BasicMaterial ? Material : nullptr;
	}

	void SetHighlight(AVornicTransformNode* Node, int32 Code)
	{
		if (IsValid(Node))
		{
			Node->SetNodeHighlight(Code, true, false);
		}
	}
}

void UVornicEditMaterialMode::OnModeEnabled()
{
	// Drops targets left from an earlier session. Ids without an entry are ignored by the press,
	// release and cancel calls.
	InterData.Reset();
	TArray<int32> Ids;
	GetInteractionIDs(Ids);
	for (const int32 Id : Ids)
	{
		FInterData Entry;
		Entry.InteractionID = Id;
		InterData.Add(Id, Entry);
	}
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
}

void UVornicEditMaterialMode::OnModeDisabled()
{
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
	for (TPair<int32, FInterData>& Pair : InterData)
	{
		// Targets are held weakly, so a node destroyed meanwhile resolves to null and SetHighlight
		// skips it.
		SetHighlight(Pair.Value.Target.Get(), 0);
	}
}

void UVornicEditMaterialMode::TickMode(float /*DeltaTime*/)
{
	UpdateTarget();
}

bool UVornicEditMaterialMode::BeginInteraction(int32 InteractionID, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
#if !UE_BUILD_SHIPPING
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 10.0f, FColor::Red, TEXT("Begin Interaction"));
	}
#endif
	if (FInterData* Entry = InterData.Find(InteractionID))
	{
		Entry->bPressed = true;
	}
	return true;
}

void UVornicEditMaterialMode::UpdateTarget()
{
	for (TPair<int32, FInterData>& Pair : InterData)
	{
		FInterData& Entry = Pair.Value;
		const FInteractionData* Record = IsValid(OwnerHandler) ? OwnerHandler->GetInteractionData(Pair.Key) : nullptr;
		if (!Record || !Entry.bPressed)
		{
			continue;
		}
		Entry.Hit = FHitResult();
		Entry.bHasHit = false;
		// Pointing at a GUI counts as a miss, so objects behind a panel cannot be picked through
		// it.
		if (!Record->GUITarget.IsValid() && CharacterInterface)
		{
			Entry.bHasHit = CharacterInterface->GetHitTarget(Entry.Hit, Pair.Key);
		}
		AVornic3DObjectNode* Node = Entry.bHasHit ? Cast<AVornic3DObjectNode>(Entry.Hit.GetActor()) : nullptr;
		// Nodes of a user's avatar are never picked.
		if (Node && GameState && GameState->GetVornicData())
		{
			const UVornicPackage* Package = GameState->GetVornicData()->GetPackage(Node->GetEntityGuid().PackageID);
			const AVornicDocumentNode* Document = Package ? Package->GetDocumentNode() : nullptr;
			if (Document && Document->bIsAvatar)
			{
				Entry.bHasHit = false;
			}
		}
		if (Entry.bHasHit)
		{
			// A hit on something without a usable material keeps the previous target and its
			// highlight. Only a miss, a GUI or an avatar node clears them. Sliding from a chair
			// with a material onto a plain actor therefore still picks the chair on release.
			if (!PickableMaterial(Node))
			{
				continue;
			}
			// The old node loses its highlight only when the target really changes, so resting on
			// one node does not switch it off and on each tick.
			if (AVornicTransformNode* Old = Entry.Target.Get(); IsValid(Old) && Old != Node)
			{
				SetHighlight(Old, 0);
			}
			Entry.Target = Node;
			SetHighlight(Node, CandidateHighlight);
			continue;
		}
		SetHighlight(Entry.Target.Get(), 0);
		Entry.Target.Reset();
	}
}

bool UVornicEditMaterialMode::EndInteraction(int32 InteractionID, UVornicActionComponent*& /*OutAction*/)
{
	FInterData* Entry = InterData.Find(InteractionID);
	if (!Entry)
	{
		return true;
	}
	Entry->bPressed = false;
	AVornic3DObjectNode* Target = Cast<AVornic3DObjectNode>(Entry->Target.Get());
	if (OnMaterialPicked.IsBound() && IsValid(Target))
	{
		SetHighlight(Target, 0);
		// The material is fetched again, since it may have been replaced or removed after the last
		// tick.
		if (AVornicMaterial* Material = Target->GetMaterial_Internal(0, false); IsValid(Material))
		{
			OnMaterialPicked.Broadcast(Material, Material->GetMaterialName());
		}
	}
	return true;
}

void UVornicEditMaterialMode::CancelInteraction(int32 InteractionID)
{
	if (FInterData* Entry = InterData.Find(InteractionID))
	{
		// Ends the press without a broadcast, and UpdateTarget then skips this entry until the
		// next press.
		Entry->bPressed = false;
	}
}

bool UVornicEditMaterialMode::UpdateHighlight()
{
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
	return true;
}

bool UVornicEditMaterialMode::GetInteractionIndicator(int32 InteractionID, EVornicIndicator& /*OutKind*/, bool& bOutShow)
{
	const FInterData* Entry = InterData.Find(InteractionID);
	// An unknown id and an unpressed one both give false. The kind is never written, so the
	// caller's value stands.
	bOutShow = Entry && Entry->bPressed;
	return bOutShow;
}
