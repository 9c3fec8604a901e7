// One hand of a user in a head-mounted display: the controller mesh on the motion controller, the
// pointer beam and its end marker, the ballistic teleport arc with its destination marker, the
// pencil tip and the widget interaction of in-world panels. The owning VR character spawns it,
// owns it and tells it which hand it is. The hand is in controller mode or, while the headset tracks
// the bare hand, in tracked-hand mode: then the owner streams the hand's bones and pointer origin,
// and the other machines show a replica hand with finger capsules instead of the controller.
#pragma once

#include "CoreMinimal.h"
#include "Components/ArrowComponent.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/Actor.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Managers/VornicHardwareManager.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRActor.generated.h"

class AVornicTransformNode;
class AVornicVRCharacter;
class AVornicVRHandsNode;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMaterialParameterCollection;
class UPhysicsConstraintComponent;
class UPrimitiveComponent;
class USkeletalMesh;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicVRActor();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// Which hand ("Left" or "Right") and which headset; ends with the owner's set-up callback.
	void SetupForHMD(const FDeviceData& InDeviceData, FName InHandSide);
	// The authority's set-up repeated on the other machines (the authority itself does nothing).
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupForHMD(FDeviceData InVRDeviceData, FName Hand);
	FName GetHandSide() const { return HandSide; }
	bool IsLeftHand() const { return HandSide == FName(TEXT("Left")); }
	// The hand belongs to the local player's character.
	bool IsLocallyControlled() const;

	UPROPERTY(Replicated)
	USceneComponent* VRActorOrigin = nullptr;
	UPROPERTY(Replicated)
	UStaticMeshComponent* ControllerMesh = nullptr;
	// The hand other machines see in tracked-hand mode (made by the server, never shown to the owner).
	UPROPERTY(ReplicatedUsing = OnRep_HandComponent)
	UVornicHandComponentReplica* HandComponentReplica = nullptr;
	// The owner's streams: the tracked bones (world space) and the pointer origin.
	UPROPERTY(ReplicatedUsing = OnRep_OpenXRHandBones)
	FHandBonesTransforms OpenXRHandBones;
	UPROPERTY(ReplicatedUsing = OnRep_HandBonesTransform)
	FHandBonesTransforms HandBonesTransform;
	UPROPERTY(ReplicatedUsing = OnRep_HandBeamTransform)
	FTransform HandBeamTransform = FTransform::Identity;
	UPROPERTY()
	USkeletalMesh* RightHandMesh = nullptr;
	UPROPERTY()
	USkeletalMesh* LeftHandMesh = nullptr;
	FTimerHandle HandTransformTimer;
	FTimerHandle HandBeamTransformTimer;
	// Origin and direction of the beam and the teleport arc.
	UPROPERTY()
	UArrowComponent* ArcDirection = nullptr;
	UPROPERTY()
	USplineComponent* ArcSplineComponent = nullptr;
	UPROPERTY()
	TArray<USplineMeshComponent*> ArcSplineMeshes;
	UPROPERTY()
	USplineMeshComponent* BeamSpline = nullptr;
	UPROPERTY()
	UStaticMeshComponent* BeamEndPoint = nullptr;
	UPROPERTY()
	UStaticMeshComponent* ArcEndPoint = nullptr;
	UPROPERTY()
	UStaticMeshComponent* TeleportCylinder = nullptr;
	UPROPERTY()
	UStaticMeshComponent* TeleportRing = nullptr;
	UPROPERTY()
	UStaticMeshComponent* TeleportArrow = nullptr;
	UPROPERTY()
	UStaticMeshComponent* Pencil = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	// Holds a grabbed body to the controller mesh (its first constrained component).
	UPROPERTY()
	UPhysicsConstraintComponent* GrabPhysicsConstraintComponent = nullptr;
	// The meshes and materials of the beam, the arc and its markers, found at construction; the
	// beam's own colourable instance is made at begin play. The arc's colour lives in TeleportMCP.
	UPROPERTY()
	UMaterialParameterCollection* TeleportMCP = nullptr;
	UPROPERTY()
	UStaticMesh* BeamStaticMesh = nullptr;
	UPROPERTY()
	UStaticMesh* SphereStaticMesh = nullptr;
	UPROPERTY()
	UMaterialInterface* ArcEndpointMaterial = nullptr;
	UPROPERTY()
	UMaterialInterface* SplineArcMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* BeamMaterial = nullptr;
	// An optional material of the controller model; its "TrimGlowColor" tells the hands apart.
	UPROPERTY()
	UMaterialInstanceDynamic* ControllerMeshMaterial = nullptr;
	void SetTrimColor(const FLinearColor& Color);
	virtual UPhysicsConstraintComponent* GetGrabPhysicsConstraint() const { return GrabPhysicsConstraintComponent; }

	// Beam: shown on every machine while set (the owner sets it, the server replicates it).
	UPROPERTY(ReplicatedUsing = OnRep_bShowBeam)
	bool bShowBeam = false;
	UFUNCTION()
	void OnRep_bShowBeam() {}
	bool bBeamOnTarget = false;
	// The hand steers, measures or points (the character's interaction rules).
	bool bIsInteracting = false;
	// Grabbing and climbing are armed on this hand.
	bool bIsGrabActive = false;
	bool bIsClimbActive = false;
	// An interacting hand is not armed to grab.
	void SetInteraction(bool bInteracting)
	{
		bIsInteracting = bInteracting;
		bIsGrabActive = bInteracting ? false : bIsGrabActive;
	}
	// Optical hand tracking drives this hand (tracked-hand mode).
	UPROPERTY(ReplicatedUsing = OnRep_bHandTrackingEnabled)
	bool bHandTrackingEnabled = false;

	// Teleport preview.
	float TeleportLaunchVelocity = 900.0f;
	bool bTeleporterActive = false;
	bool bTeleportTraceHit = false;
	bool bValidTeleportGround = false;
	FVector TeleportLocation = FVector::ZeroVector;
	FRotator TeleportRotation = FRotator::ZeroRotator;
	FVector TeleportHitLocation = FVector::ZeroVector;
	FVector ProjectedTeleportLocation = FVector::ZeroVector;
	TArray<FVector> ArcPoints;

	// Beam and pencil.
	void ShowBeam(bool bShow, bool bEndPoint);
	void SetShowBeam(bool bShow);
	void SetBeamColor(const FLinearColor& Color);
	FLinearColor GetBeamColor() const { return BeamColor; }
	bool GetVRHitResult(FHitResult& OutHit, float Distance) const;
	bool GetVRHitResultByChannel(FHitResult& OutHit, ECollisionChannel Channel, float Distance) const;
	void UpdateInteractionBeam(const FHitResult& Hit);
	void DrawBeamAtTarget(const FVector& Target, float Scale);
	float GetVisibleBeamLength() const;
	FVector GetVisibleBeamDirection() const;
	void UpdateHandBeamLocation();

	// Teleport arc.
	void ActivateTeleporter();
	void DeactivateTeleporter();
	void UpdateTeleporter(float DeltaSeconds = 0.0f);
	void TraceTeleportDestination();
	// A ballistic path sampled Frequency times a second for at most MaxSimTime seconds, each
	// segment swept on the pawn channel; true with the hit when a segment hits. The path holds the
	// start, every segment end and the hit's location.
	static bool PredictProjectilePathEdited(const UObject* WorldContext, FHitResult& OutHit, TArray<FVector>& OutPathPositions,
		FVector& OutLastTraceDestination, FVector StartPos, FVector LaunchVelocity, bool bTracePath, float ProjectileRadius,
		bool bTraceComplex, const TArray<AActor*>& ActorsToIgnore, float SimFrequency, float MaxSimTime, float OverrideGravityZ);
	bool IsValidGroundHit(const FHitResult& Hit) const;
	void UpdateArcSpline(bool bValid, const TArray<FVector>& Points);
	void UpdateArcEndPoint(bool bValid, const FVector& Location);
	void ClearArc();
	// The teleport marker's colour: green on valid ground, red elsewhere.
	FLinearColor GetTeleportColor() const { return TeleportColor; }
	static const FLinearColor ValidGroundColor;
	static const FLinearColor InvalidGroundColor;

	// The tracked-hand component while hand tracking can drive this hand (owning client), else null.
	UVornicOpenXRHandComponent* GetOpenXRHandComponent() const { return OpenXRHandComponent; }
	void InitOpenXRHandComponent();
	// The tracked-hand component reports a tracked hand and no controller is tracked.
	bool IsHandTracked() const;

	// Hand pose streams (every 0.1 s on the owning client while in tracked-hand mode) and the
	// replica hand on the other machines.
	void UpdateHandTransform();
	void UpdateHandBeamTransform();
	void ApplyOpenXRHandBones();
	void SetupReplicaCapsules();
	UFUNCTION()
	void OnRep_OpenXRHandBones();
	UFUNCTION()
	void OnRep_HandBonesTransform();
	UFUNCTION()
	void OnRep_HandBeamTransform();
	UFUNCTION()
	void OnRep_HandComponent();
	// Bone poses are refused when the lists are longer than VornicClientPoseLimits::MaxHandBones, a
	// location is not finite or far away, or a rotation is not a unit quaternion; unequal list
	// lengths only drop that update.
	static bool IsAcceptableHandPose(const TArray<FName>& BonesName, const TArray<FVector>& Locations, const TArray<FQuat>& Rotations);
	UFUNCTION(Server, Unreliable, WithValidation)
	void Server_UpdateOpenXRHandBones(const TArray<FName>& BonesName, const TArray<FVector>& LocalLocs, const TArray<FQuat>& LocalRots);
	UFUNCTION(Server, Unreliable, WithValidation)
	void Server_UpdateHandTransform(const TArray<FName>& BonesName, const TArray<FTransform>& BonesTransform);
	UFUNCTION(Server, Unreliable, WithValidation)
	void Server_UpdateHandBeamTransform(FTransform NewTransform);

	// Controller and tracked-hand modes: the owner checks once a second and switches; the server
	// keeps the flag, and every machine presents the mode.
	void StartHandRep();
	void ResetToHands();
	void ResetToControllers();
	UFUNCTION()
	void OnRep_bHandTrackingEnabled();
	UFUNCTION(Server, Reliable)
	void Server_ResetToHands();
	UFUNCTION(Server, Reliable)
	void Server_ResetToControllers();
	UFUNCTION(Server, Reliable)
	void Server_CheckControllers();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_CheckControllers();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_HideContollers();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ToggleMeshVisibilty(bool bVisible);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetAvatarNode(AVornicTransformNode* HandNode);
	// Seats the controller mesh and the arc origin for the headset.
	void ResetControllersOffset();
	// The scene's hand opacity (1 without a viewer game state).
	float GetSceneHandOpacity() const;

	// The tracked hand's finger contacts: a scene node touched or left by a finger, or a finger of
	// the other hand; reported to the server for the scene logic.
	void OnHandOverlapBegin(uint64 FingerId, UPrimitiveComponent* Component);
	void OnHandOverlapEnd(uint64 FingerId, UPrimitiveComponent* Component);
	void OnHandOverlapHandBegin(uint64 FingerId, uint64 OtherFingerId);
	void OnHandOverlapHandEnd(uint64 FingerId, uint64 OtherFingerId);

	// Actors the hand's traces and overlaps leave out (each once).
	void AddNewIgnoredActor(AActor* Actor);
	const TArray<TWeakObjectPtr<AActor>>& GetIgnoredActors() const { return IgnoredActors; }
	// Binds the hands gadget of this hand (null unbinds): with a gadget the controller mesh is
	// hidden and, under hand tracking, the gadget is hidden for the local viewer; without one the
	// controller mesh is shown again unless hand tracking drives the hand.
	void SetHandNode(AVornicVRHandsNode* Node);
	AVornicVRHandsNode* GetHandNode() const;
	bool IsControllerMeshShown() const { return IsValid(ControllerMesh) && ControllerMesh->IsVisible(); }
	// The avatar hand model that follows this hand.
	UFUNCTION(Server, Reliable)
	void Server_SetAvatarNode(AVornicTransformNode* HandNode);
	AVornicTransformNode* GetAvatarNode() const;

	// Shows the hand's current mode again (true) or hides the hand on every machine (a controller
	// that lost tracking).
	UFUNCTION(Server, Reliable)
	void Server_SetControllerVisibility(bool bVisible);

	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetShowBeam(bool bShow);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_ShowBeam(bool bShow, bool bEndPoint);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ShowBeam(bool bShow, bool bEndPoint);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetBeamColor(FLinearColor Color);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetBeamColor(FLinearColor Color);

	// Each raises the game state's matching hand event with the hand parts (one bit each of the
	// hand-parts mask), the node where one is touched, and the owning character's player; nothing
	// when the owner is no VR character or the game state is not the viewer's.
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapBegin(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapEnd(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandBegin(uint64 PartA, uint64 PartB);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandEnd(uint64 PartA, uint64 PartB);

	// Beam length of the per-frame pointer trace.
	static constexpr float BeamTraceLength = 100000.0f;

private:
	AVornicVRCharacter* GetVRCharacter() const;
	// Ignored actors as query parameters take them.
	TArray<AActor*> GetIgnoredActorList() const;

	// The controller mesh sits on the tracked wrist with this offset.
	void AttachControllerMeshToWrist(USceneComponent* Hand);
	FName WristSocket() const;
	USkeletalMesh* HandMeshForSide() const;
	void TeleportPreviewOff();
	void EndThisHandsGrab();
	bool IsRightHandSource() const { return HandSide == FName(TEXT("Right")); }

	UPROPERTY()
	UVornicOpenXRHandComponent* OpenXRHandComponent = nullptr;
	// Filled on each machine for the traces it runs itself (the owner's own avatar hand only on the
	// owning machine): not replicated, since the server's copy would overwrite those entries.
	TArray<TWeakObjectPtr<AActor>> IgnoredActors;
	UPROPERTY(Replicated)
	TWeakObjectPtr<AVornicVRHandsNode> VRHandNode;
	UPROPERTY(Replicated)
	TWeakObjectPtr<AVornicTransformNode> VRAvatarNode;
	FDeviceData VRDeviceData;
	UPROPERTY(Replicated)
	FName HandSide;
	FLinearColor BeamColor = FLinearColor(0.029154f, 0.085098f, 0.315f, 1.0f);
	FLinearColor TeleportColor = InvalidGroundColor;
	FTimerHandle HandRepTimer;
};
