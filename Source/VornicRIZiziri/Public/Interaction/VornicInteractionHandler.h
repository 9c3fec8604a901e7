// The per-player interaction component of a character: one interaction and one overlap record per
// registered interaction id (0 and 2 the primary and secondary pointer of desktop and touch users,
// 3 and 4 the right and left hand of a VR user), the node each id holds and the active mode.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Components/ActorComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInteractionHandler.generated.h"

class AVornicTransformNode;

// One grab: the held node, a second node it came with and whether it is a scene-building carry.
struct FGrabbedInfo
{
	TWeakObjectPtr<AVornicTransformNode> GrabbedNode;
	TWeakObjectPtr<AVornicTransformNode> OtherNode;
	bool bFlag = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicInteractionHandler : public UActorComponent
{
	GENERATED_BODY()

public:
	// Registers interaction ids with fresh interaction and overlap records / removes them.
	void SetInteractions(const TArray<int32>& Ids);
	void RemoveInteractions(const TArray<int32>& Ids);
	void SetOverlaps(const TArray<int32>& Ids);
	void SetInteractionFlags(int32 Id, int32 Flags);
	bool IsInteractionEnabled(int32 Id) const { return Records.Contains(Id); }

	// The node an id's collision touches now (recorded by the character's overlap events).
	void BeginOverlap(int32 Id, AVornicTransformNode* Node);
	void EndOverlap(int32 Id, AVornicTransformNode* Node);
	// True when the id touches a node (or has one pinned); bOutCanGrab tells whether it can be grabbed.
	bool IsOverlapping(int32 Id, bool& bOutCanGrab) const;
	// Pins the node (or none) that the id grabs next.
	void SetPreferredGrabNode(int32 Id, AVornicTransformNode* Node);
	AVornicTransformNode* GetPreferredGrabNode(int32 Id) const;

	// Grabs the node the id touches: it follows the character's grab component until released.
	bool BeginGrab(int32 Id);
	void EndGrab(int32 Id);
	bool IsGrabbing(int32 Id) const;
	TArray<FGrabbedInfo> GetGrabbed(int32 Id) const;
	// Highlights every grabbable action for a moment.
	void ForceGrabHighlight() { ++NumGrabHighlights; }
	int32 NumGrabHighlights = 0;
	// Passes a scroll amount to the interface the id points at (none here).
	void ScrollGui(float Amount, int32 Id) { (void)Amount; (void)Id; }

	void SetInteractionMode(EInteractionMode Mode) { ActiveMode = Mode; }
	EInteractionMode GetInteractionModeType() const { return ActiveMode; }
	bool IsSceneBuildingActive() const { return ActiveMode == EInteractionMode::SceneBuilding; }
	void SetSceneBuildingActive(bool bActive) { ActiveMode = bActive ? EInteractionMode::SceneBuilding : EInteractionMode::None; }
	bool IsSceneBuildingInteracting() const { return IsSceneBuildingActive() && bSceneBuildingInteracting; }
	bool bSceneBuildingInteracting = false;

private:
	struct FRecord
	{
		int32 Flags = 0;
		TArray<TWeakObjectPtr<AVornicTransformNode>> Overlapped;
		TWeakObjectPtr<AVornicTransformNode> Preferred;
		TWeakObjectPtr<AVornicTransformNode> Grabbed;
	};
	// The node an id would grab: the pinned one, else the last one it touched.
	AVornicTransformNode* GrabCandidate(int32 Id) const;
	IVornicCharacterInterface* GetCharacter() const;

	TMap<int32, FRecord> Records;
	EInteractionMode ActiveMode = EInteractionMode::None;
};
