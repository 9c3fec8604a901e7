// The actor component through which a user's pawn acts on the scene. The pawn registers its
// interaction ids (0 and 2 the screen pointers, 3 and 4 the hands) and reports presses and releases;
// the handler gives each press to the in-world panel the id points at, to the active interaction
// mode, or to node actions run by the server. Every frame it re-targets panels, updates hover and
// highlight and works out each id's pointer indicator. It also keeps what each touching volume
// touches and runs the grab and climb exchanges with the server.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Components/ActorComponent.h"
#include "Data/VornicGUID.h"
#include "Engine/TimerHandle.h"
#include "Interaction/VornicInteractionData.h"
#include "Interaction/VornicInteractionMode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInteractionHandler.generated.h"

class AVornicTransformNode;
class UPrimitiveComponent;
class UVornicInteractionMode;
class UVornicViewerSceneManager;

UCLASS()
class VORNICRIZIZIRI_API UVornicInteractionHandler : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicInteractionHandler();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool ReplicateSubobjects(class UActorChannel* Channel, class FOutBunch* Bunch, struct FReplicationFlags* RepFlags) override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Records ---------------------------------------------------------------------------------------
	// Registers each id (an existing record first ends its press, action, grab and panel press).
	void SetInteractions(const TArray<int32>& Ids);
	// Ends every hover, then drops the records of the ids (their overlap records stay).
	void RemoveInteractions(const TArray<int32>& Ids);
	void SetInteractionFlags(int32 Id, int32 Flags);
	bool IsInteractionEnabled(int32 Id) const { return InteractionData.Contains(Id); }
	const FInteractionData* GetInteractionData(int32 Id) const { return InteractionData.Find(Id); }
	const TMap<int32, FInteractionData>& GetAllInteractionData() const { return InteractionData; }
	FInteractionData* FindInteractionData(int32 Id) { return InteractionData.Find(Id); }
	const FVornicOverlapData* GetOverlapData(int32 Id) const { return OverlapData.Find(Id); }
	// The owning pawn is controlled here; re-read when the pawn is possessed.
	bool IsLocallyControlledHandler() const { return bIsLocallyControlled; }
	void RefreshLocalControl();

	// Presses -------------------------------------------------------------------------------------
	void BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel);
	UVornicActionComponent* EndInteraction(int32 InteractionID);
	void CancelInteraction(int32 InteractionID);
	bool IsTargetingGUI(int32 Id) const;
	bool IsTargetingMovementBlockingGUI(int32 Id) const;
	// The active mode's channel, Channel1 without one.
	TriggerChannel GetTriggerChannel() const;

	// Panels, hover, highlight and indicators -------------------------------------------------------
	void UpdateGUIInteraction();
	void UpdateHoverActions();
	void EndInteractionHover();
	void UpdateHighlight();
	void UpdateInteractionIndicator();
	bool GetInteractionIndicator(int32 Id, EVornicIndicator& OutKind) const;
	void ScrollGui(float Amount, int32 Id);
	// The server's trace of a tap segment (panels that do not claim the point are passed on Channel3).
	bool LineTraceTarget(FHitResult& OutHit, TriggerChannel Channel, const FVector& TraceStart, const FVector& TraceEnd) const;

	// Node actions over the network -----------------------------------------------------------------
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_BeginActionInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel, AVornicTransformNode* OverlappedActioNode);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_EndActionInteraction(int32 InteractionID, FVector TraceStart, FVector TraceEnd, AVornicTransformNode* TransformNode);
	// The room learns of a handled tap of the local player.
	void NotifyCollabTap(const FInteractionPropagationResponse& Response, AVornicTransformNode* Node, const TArray<FString>& Chain,
		const TOptional<FVector>& Location);
	// A tap's segment must start this close (cm) to the pawn's view on the server.
	static constexpr double MaxTapStartDistance = 500.0;
	// Taps the server ran on this handler (for the room tools and the tests).
	int32 NumServerTaps = 0;

	// Overlaps and the preferred grab node ----------------------------------------------------------
	void SetOverlaps(const TArray<int32>& Ids);
	void BeginOverlap(int32 Id, UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
		int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	void EndOverlap(int32 Id, UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	UVornicActionComponent* PropagateBeginOverlap(int32 Id, AVornicTransformNode* Node, TriggerChannel Channel, TriggerChannel ExcludedChannel);
	FInteractionPropagationResponse PropagateEndOverlap(int32 Id, const FVornicOverlapData* Record, UVornicActionComponent* Action);
	void SetPreferredGrabNode(int32 Id, AVornicTransformNode* Node);
	AVornicTransformNode* GetPreferredGrabNode(int32 Id) const;
	bool IsOverlapping(int32 Id, bool& bCanGrab) const;
	bool IsOverlappingClimbable(int32 Id, bool& bClimbable) const;
	void UpdateOverlapHighlight();
	void ForceGrabHighlight();
	void StopForceGrabHighlight();
	bool IsForceGrabHighlightOn() const { return bForceGrabHighlight; }

	// Grab and climb ------------------------------------------------------------------------------
	bool BeginGrab(int32 OverlapID);
	void EndGrab(int32 OverlapID);
	bool CanBeGrabbed(UVornicActionComponent* Action) const;
	AVornicTransformNode* GetGrabbed(int32 OverlapID) const;
	bool IsGrabbing(int32 OverlapID) const;
	void BeginClimb(int32 OverlapID);
	void EndClimb(int32 OverlapID);

	UFUNCTION(Server, Reliable, WithValidation)
	void Server_BeginGrab(int32 OverlapID, UVornicActionComponent* GrabAction, bool bUseBeginTransfrom, FTransform ClientBeginTrasform,
		const FVornicGUID& InGUID);
	UFUNCTION(Client, Reliable)
	void Client_ConfirmGrab(int32 OverlapID, AVornicTransformNode* GrabbedNode);
	UFUNCTION(Client, Reliable)
	void Client_CancelBeginGrab(int32 OverlapID, UVornicActionComponent* InAction, USceneComponent* Parent, FTransform ServerTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_EndGrab(int32 OverlapID, FTransform ClientEndTrasform);
	UFUNCTION(Client, Reliable)
	void Client_ConfirmEndGrab(int32 OverlapID);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_BeginClimb(int32 OverlapID, UVornicActionComponent* ClimbAction, bool bUseBeginTransfrom, FTransform ClientBeginTrasform,
		const FVornicGUID& InGUID);
	UFUNCTION(Client, Reliable)
	void Client_ConfirmClimb(int32 OverlapID, AVornicTransformNode* ClimbNode);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_EndClimb(int32 OverlapID, FTransform ClientEndTrasform);
	UFUNCTION(Client, Reliable)
	void Client_ConfirmEndClimb(int32 OverlapID);
	// How far (cm) from the grab component a node may be taken by a remote request.
	static constexpr double MaxGrabReach = 2000.0;

	// Scripted grab, tap and held nodes ---------------------------------------------------------------
	struct FScriptGrab
	{
		TWeakObjectPtr<AVornicTransformNode> Node;
		bool bWasPinned = false;
	};
	bool ScriptBeginGrab(int32 OverlapID, AVornicTransformNode* Node);
	bool ScriptEndGrab(int32 OverlapID);
	// The scene logic holds a grab through this overlap id.
	bool HasScriptGrab(int32 OverlapID) const { return ScriptGrabs.Contains(OverlapID); }
	void ReleaseScriptOverlap(int32 OverlapID);
	bool ScriptTap(int32 InteractionID, AVornicTransformNode* Node);
	TArray<AVornicTransformNode*> GetHeldNodes() const;

	// Modes -----------------------------------------------------------------------------------------
	UVornicInteractionMode* GetOrCreateMode(EInteractionMode Type);
	void SetInteractionMode(EInteractionMode NewMode);
	void SetInteractionMode_Impl(EInteractionMode NewMode);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetInteractionMode(int32 InNewMode);
	UFUNCTION(Client, Reliable)
	void Client_SetNewInteractionMode(int32 InNewMode);
	UFUNCTION()
	void OnRep_InteractionMode();
	UFUNCTION()
	void OnRep_InterModesArray();
	UVornicInteractionMode* GetInteractionMode() const { return InteractionMode; }
	UVornicInteractionMode* GetFreeMode() const { return InteractionMode; }
	EInteractionMode GetInteractionModeType() const;
	template <typename T>
	T* GetActiveModeAs() const;
	const TArray<UVornicInteractionMode*>& GetModes() const { return InterModesArray; }

	void SetLargeNavMode(bool bActive) { ToggleMode(EInteractionMode::LargeNavigation, bActive); }
	void SetSceneStateListActive(bool bActive) { ToggleMode(EInteractionMode::List, bActive); }
	void SetSceneBuildingActive(bool bActive) { ToggleMode(EInteractionMode::SceneBuilding, bActive); }
	void SetWritingActive(bool bActive) { ToggleMode(EInteractionMode::Writing, bActive); }
	void SetMeasurementActive(bool bActive, const TSet<int32>& DeleteIDs);
	void SetDrawingActive(bool bActive, const TSet<int32>& DeleteIDs);
	bool IsLargeNavModeActive() const { return GetInteractionModeType() == EInteractionMode::LargeNavigation; }
	bool IsSceneStateListActive() const { return GetInteractionModeType() == EInteractionMode::List; }
	bool IsSceneBuildingActive() const { return GetInteractionModeType() == EInteractionMode::SceneBuilding; }
	bool IsMeasurementActive() const { return GetInteractionModeType() == EInteractionMode::Measurement; }
	bool IsDrawingActive() const { return GetInteractionModeType() == EInteractionMode::Drawing; }
	bool IsSceneBuildingInteracting() const;
	// Called after the user teleports: a scene-building move under way keeps its target in place.
	void FixSceneBuildingTeleportTarget();
	bool IsMeasurementInteracting() const;
	AVornicTransformNode* GetSceneBuildingTarget() const;
	int32 GetMoveTargetID() const;
	void SetSceneBuildingTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info);
	void SetMoveablesCollisionEnabled(bool bEnabled);
	bool IsMoveablesCollisionEnabled() const;
	void ToggleMeasurementUnits();
	void BeginTouchSceneBuildingCarry();
	void EndTouchSceneBuildingInteraction();

	IVornicCharacterInterface* GetCharacterInterface() const { return CharacterInterface; }
	bool HasEndedPlay() const { return bHasEndedPlay; }

	// The timed highlight of every grab action lasts this long (seconds).
	static constexpr float ForceGrabHighlightSeconds = 5.0f;

private:
	void ToggleMode(EInteractionMode Type, bool bActive);
	// A copy of the propagation template for the id, with or without a hit.
	FInteractionPropagationParamaters MakeParams(int32 Id, const FHitResult* Hit = nullptr) const;
	bool HitTestId(FHitResult& OutHit, int32 Id, TriggerChannel Channel) const;
	bool IsTraceFromView(const FVector& TraceStart) const;
	void BeginActionInteraction(FInteractionData& Record);
	void EndActionInteraction(FInteractionData& Record);
	// Chooses the touch action, then the grip action, from the ends of their node lists.
	void RechooseOverlapActions(int32 OverlapID);
	// The record's grip action, asked again of its touched or pinned nodes when the one it held is
	// gone (a node replaces its action while touched: on a client its own gives way to the server's).
	UVornicActionComponent* CurrentGripAction(int32 OverlapID);
	bool CanTouch() const;
	void EndOverlapAction(int32 Id, TWeakObjectPtr<UVornicActionComponent>& Slot);
	// Ends a running press, action, panel press or grab of the id before its record is replaced.
	void EndRunningWork(int32 Id);
	void RefuseGrab(int32 OverlapID, UVornicActionComponent* Action);
	// The server's release of what the record holds (a grab also tells the held action when the node did not answer).
	FInteractionPropagationResponse EndHoldOnServer(int32 OverlapID, const FTransform& ClientEndTrasform, bool bFallBackToAction);
	void FreeHeldOnServer(int32 OverlapID);
	// Whether the server's own records back a remote grab or climb of the action's node.
	bool HasServerTouchEvidence(const FVornicOverlapData& Record, UVornicActionComponent* Action) const;
	AVornicTransformNode* NodeOfGUID(const FVornicGUID& Guid) const;
	class AVornicController* CharacterController() const;
	bool IsAutonomousProxy() const;

	TMap<int32, FVornicOverlapData> OverlapData;
	TMap<int32, FInteractionData> InteractionData;
	IVornicCharacterInterface* CharacterInterface = nullptr;
	UPROPERTY()
	UVornicViewerSceneManager* SceneManager = nullptr;
	bool bForceGrabHighlight = false;
	FTimerHandle ForceGrabHighlightTimer;
	FInteractionPropagationParamaters PropagationParams;
	UPROPERTY(ReplicatedUsing = OnRep_InteractionMode)
	UVornicInteractionMode* InteractionMode = nullptr;
	UPROPERTY()
	UVornicInteractionMode* LastReplicatedMode = nullptr;
	TMap<EInteractionMode, UVornicInteractionMode*> ModeMap;
	UPROPERTY(ReplicatedUsing = OnRep_InterModesArray)
	TArray<UVornicInteractionMode*> InterModesArray;
	bool bIsLocallyControlled = false;
	// The controller bIsLocallyControlled was last read from.
	TWeakObjectPtr<class AController> LocalControlController;
	bool bHasEndedPlay = false;
	TMap<int32, FScriptGrab> ScriptGrabs;
	// A client's switch to a mode whose object had not arrived yet; applied when it arrives.
	EInteractionMode PendingMode = EInteractionMode::None;
	bool bHasPendingMode = false;
};

template <typename T>
T* UVornicInteractionHandler::GetActiveModeAs() const
{
	return Cast<T>(InteractionMode);
}
