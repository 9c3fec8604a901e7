// Scene building: the user selects a node that has a grab action, moves it with the move gizmo and
// uses the menu that follows it to copy it with an offset, hide or show it, delete it, reset its
// scale or replace it by another node with confirm and cancel. Presses on nodes the gizmo cannot
// move still reach their node actions; on touch screens a tap while carrying drops the node. In a
// room the server performs every change and tells every machine.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "GUI/VornicUserWidget.h"
#include "Interaction/VornicInteractionMode.h"
#include "VornicSceneBuildingMode.generated.h"

class AVornicMoveablesGUIActor;
class AVornicMoveTransformActor;
class AVornicTransformNode;

USTRUCT()
struct FSceneBuildingInterData
{
	GENERATED_BODY()

	int32 InteractionID = -1;
	bool bHasHit = false;
	FHitResult Hit;
	// The last node found under the pointer as a replacement candidate (kept when a later trace finds none).
	TWeakObjectPtr<AVornicTransformNode> Candidate;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneBuildingMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	UVornicSceneBuildingMode() { bHandlesHover = true; }

	struct FPendingTapDrop
	{
		double StartTime = 0.0;
		FVector2D StartPosition = FVector2D::ZeroVector;
		float MaxDistance = 0.0f;
		bool bHasStartPosition = false;
	};

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	EInteractionMode GetInteractionType() const override { return EInteractionMode::SceneBuilding; }
	void BeginPlay() override;
	void EndPlay() override;
	void TickMode(float DeltaTime) override;
	bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel) override;
	bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction) override;
	void CancelInteraction(int32 InteractionID) override;
	bool UpdateHighlight() override;
	bool IsInteracting() const override;
	bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow) override;
	void OnModeEnabled() override;
	void OnModeDisabled() override;

	UFUNCTION()
	void OnRep_MoveTransformActor();

	// Target and menu.
	AVornicTransformNode* GetSceneBuildingTarget() const;
	int32 GetMoveTargetID() const;
	void SetSceneBuildingTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info);
	void UpdateMoveGUITarget();
	void SetConfiermMoveGUI(bool bShow);
	void RefreshTouchReleaseButton(bool bForce);
	bool ShouldPassThroughToActions(int32 InteractionID) const;
	void UpdateSceneBuildTarget();
	// One pointer's hover in the tick's pass: the gizmo learns what it hovers and hovered nodes are
	// highlighted (kind 2) or restored; during a replace the candidates under the pointers are marked.
	// A node is switched at most once a pass (the two sets).
	void UpdateDefaultHoverTarget(int32 InteractionID, FSceneBuildingInterData& Entry, TSet<AVornicTransformNode*>& Highlighted,
		TSet<AVornicTransformNode*>& Unhighlighted);
	void UpdateReplaceTarget(int32 InteractionID, FSceneBuildingInterData& Entry, TSet<AVornicTransformNode*>& Highlighted,
		TSet<AVornicTransformNode*>& Unhighlighted);
	void SetMoveablesCollisionEnabled(bool bEnabled) { bMoveablesCollisionEnabled = bEnabled; }
	bool IsMoveablesCollisionEnabled() const { return bMoveablesCollisionEnabled; }
	// After its user teleports, a running move is kept consistent (the jump is not hand motion).
	void FixTeleportTarget();

	// Menu operations.
	void CopySceneTarget(int32 InteractionID);
	void SetSceneTargetVisibility(bool bVisible);
	void DeleteSceneTarget();
	void ResetMoveTargetScale();
	void BeginReplaceOperation();
	void HandleReplaceInteraction(int32 InteractionID);
	UFUNCTION()
	void OnMoveGUIConfirm(UVornicUserWidget* Sender, const FVornicEventData& Data);
	UFUNCTION()
	void OnMoveGUIConfirmRepalce(UVornicUserWidget* Sender, const FVornicEventData& Data);
	UFUNCTION()
	void OnMoveGUICancelRepalce(UVornicUserWidget* Sender, const FVornicEventData& Data);
	// The same three without a widget (the menu's buttons and the mode's own steps).
	void ConfirmSelection();
	void ConfirmReplace();
	void CancelReplace();

	// Remote calls (routed through the character).
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetSceneTarget(AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_CopyNode(int32 InteractionID, AVornicTransformNode* NodeToCopy, float Offset);
	UFUNCTION(Client, Reliable)
	void Client_SetCopyTarget(AVornicTransformNode* Copy, int32 InteractionID);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetNodeVisiblity(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetNodeVisiblity(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_DeleteNode(AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_StartReplaceNode(AVornicTransformNode* Original, AVornicTransformNode* Replacement, FTransform ReplacementTransform);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_StartReplaceNode(AVornicTransformNode* Original, AVornicTransformNode* Replacement, FTransform ReplacementTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_FinishReplaceNode(bool bSuccess, AVornicTransformNode* Replacement);
	UFUNCTION(Client, Reliable)
	void Client_EnableConfirmGUI();

	// A copy's offset is capped (cm on each axis).
	static constexpr float MaxCopyOffset = 10000.0f;
	// A touch tap that drops the carried node: at most this long and this far.
	static constexpr double TapDropSeconds = 0.35;
	static constexpr float TapDropDistance = 20.0f;

	UPROPERTY(ReplicatedUsing = OnRep_MoveTransformActor)
	AVornicMoveTransformActor* MoveTransformActor = nullptr;
	uint8 SceneBuildState = 0;
	TMap<int32, FSceneBuildingInterData> InterData;
	bool bReplaceStarted = false;
	TWeakObjectPtr<AVornicTransformNode> ReplaceSource;
	FTransform CandidateStartTransform = FTransform::Identity;
	TWeakObjectPtr<AVornicTransformNode> ReplacementNode;
	TSet<int32> PassThroughIDs;
	TMap<int32, FPendingTapDrop> PendingTapDrops;
	bool bTouchCarry = false;
	bool bTouchButtonShown = false;
	bool bConfirmOffered = false;
	// The menu panel over the target (the owning client's only).
	TWeakObjectPtr<AVornicMoveablesGUIActor> MoveablesGUI;
	// Spawns the menu panel for a local controller when there is none.
	AVornicMoveablesGUIActor* EnsureMoveablesGUI();

private:
	// The node this player's mode works on as the server knows it.
	TWeakObjectPtr<AVornicTransformNode> ServerTarget;
	bool bMoveablesCollisionEnabled = false;
	// Whether a remote call may change the node: the mode is on, the node is the server's target of
	// this player (or the recorded replace pair) and nobody else holds it.
	bool MayChangeOnServer(const AVornicTransformNode* Node) const;
	bool IsOwnedByLocal() const { return bIsLocalController; }
	void SetTargetLocally(AVornicTransformNode* Node);
	void ResetReplaceState();
	void ApplyVisibility(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost);
	// On the server: tells the room and deletes the node's subtree (a delete and a confirmed replace).
	void DeleteForEveryone(AVornicTransformNode* Node);
};
