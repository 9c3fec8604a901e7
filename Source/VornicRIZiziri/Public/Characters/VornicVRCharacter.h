// The head-mounted-display character: the camera follows the headset, two motion controllers carry
// the hand actors (interaction id 3 is the right hand, 4 the left), the poses stream to the server,
// and the user moves by teleporting along a hand's arc, by walking with a stick or by flying where
// a hand points. The per-headset pawns derive from it.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicVRActor.h"
#include "Data/VornicGUID.h"
#include "HeadMountedDisplayTypes.h"
#include "InputCoreTypes.h"
#include "Managers/VornicHardwareManager.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRCharacter.generated.h"

class AVornicHubMenuGUIActor;
class AVornicTransformNode;
class AVornicVRHandsNode;
class UCapsuleComponent;
class UVornicHandComponentReplica;
class UEnhancedInputComponent;
class UMotionControllerComponent;
class UPrimitiveComponent;
class UTexture;

UENUM(BlueprintType)
enum class EVornicVRNavigationMode : uint8
{
	eTeleport = 0,
	eWalk = 1,
	eFly = 2,
	eVRWalk = 3,
	eMRCoLoc = 4,
	eInvalid = 5,
};

// What sets one headset family's thumbstick turning and thumb teleport apart.
struct FVornicStickTurnRules
{
	// Nothing while co-locating in mixed reality.
	bool bIdleInMRCoLoc = false;
	// The portal interface blocks the fly and walk switch and the thumb teleport's start.
	bool bPortalBlocks = false;
	// ... and also its release.
	bool bPortalBlocksRelease = false;
	// A missing hand actor ends the update before the snap step.
	bool bNeedsHandActor = false;
	// A bare tracked hand never releases a thumb teleport.
	bool bBareHandStops = true;
	// The release waits for the teleport button to be let go.
	bool bReleaseNeedsTeleportInputUp = false;
	// The snap cooldown also runs while the left stick walks.
	bool bCooldownWhileWalking = false;
	// A tracked bare left hand starts no thumb teleport.
	bool bLeftBareHandStartsNothing = false;
};
UCLASS()
class VORNICRIZIZIRI_API AVornicVRCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicVRCharacter();

	static constexpr int32 RightHandId = 3;
	static constexpr int32 LeftHandId = 4;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void PossessedBy(AController* NewController) override;
	void UnPossessed() override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// Only a simulated copy applies replicated movement; the owner moves itself.
	void PostNetReceiveLocationAndRotation() override;

	// Replica hands of this character: declared for the device pawns, never set here.
	UPROPERTY()
	UVornicHandComponentReplica* LeftHandComponentReplica = nullptr;
	UPROPERTY()
	UVornicHandComponentReplica* RightHandComponentReplica = nullptr;
	// Hands and their motion controllers ("LeftMotionController", "RightMotionController").
	UPROPERTY(ReplicatedUsing = OnRep_LeftHandController)
	AVornicVRActor* LeftHandController = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_RightHandController)
	AVornicVRActor* RightHandController = nullptr;
	UPROPERTY()
	USceneComponent* LeftMotionControllerComp = nullptr;
	UPROPERTY()
	USceneComponent* RightMotionControllerComp = nullptr;
	UFUNCTION()
	void OnRep_LeftHandController();
	UFUNCTION()
	void OnRep_RightHandController();
	// The hand actor of an interaction id (3 right, 4 left), null for other ids.
	AVornicVRActor* GetVRActor(int32 Id) const;
	UMotionControllerComponent* GetMotionController(int32 Id) const;

	// The headset this pawn was set up for.
	UPROPERTY(Replicated)
	FDeviceData VRDeviceData;
	// The overlap capsule under the head ("VROverlapCapsule").
	UPROPERTY(Replicated)
	UPrimitiveComponent* OverlapComponent = nullptr;

	// The owner's poses, relative to their parents, as the other machines apply them.
	UPROPERTY(ReplicatedUsing = OnRep_ServerHMDTransform)
	FTransform ServerHMDTransform;
	UPROPERTY(ReplicatedUsing = OnRep_ServerOverlapCapsuleTransform)
	FTransform ServerOverlapCapsuleTransform;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMotionControllerTransform)
	FTransform ServerLeftMotionControllerTransform;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMotionControllerTransform)
	FTransform ServerRightMotionControllerTransform;
	UFUNCTION()
	void OnRep_ServerHMDTransform();
	UFUNCTION()
	void OnRep_ServerOverlapCapsuleTransform();
	UFUNCTION()
	void OnRep_ServerMotionControllerTransform();

	// Input actions of the controllers.
	UPROPERTY()
	UInputAction* IAInteract2 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract3 = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbLeft_X = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbLeft_Y = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbRight_X = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbRight_Y = nullptr;
	UPROPERTY()
	UInputAction* IATeleportVR = nullptr;
	UPROPERTY()
	UInputAction* IATeleportVR2 = nullptr;
	UPROPERTY()
	UInputAction* IAFlyVR = nullptr;
	UPROPERTY()
	UInputAction* IAResetVR = nullptr;
	UPROPERTY()
	UInputAction* IAGrab2 = nullptr;

	// Set-up on the owning machine: device data, tracking origin, headset on, camera lock, the
	// server's hand actors, teleport mode, recentring and the mixed-reality floor. Runs once.
	void TrySetupVRPawn(AVornicController* InController);
	void SetupVRPawn(AVornicController* InController);
	bool IsVRPawnSetUp() const { return bSetupDone; }
	UFUNCTION(Client, Reliable)
	void Client_SetupVRPawn(AVornicController* InVornicController);
	// Stores the device data and spawns both hand actors; ignored once the hands exist.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetupVRControllers(FDeviceData InVRDeviceData);
	// A hand actor reports that its set-up ended.
	void OnControllerSetupCompleted(AVornicVRActor* Hand, FName Side);
	// The tracking origin this headset family uses (eye level in the base).
	virtual EHMDTrackingOrigin GetTrackingOrigin() const { return EHMDTrackingOrigin::View; }
	// Recentres the tracking space (the headset families).
	virtual void ResetVRTransform() {}

	// Throwing: how strongly released bodies are thrown, as a factor of the hand's velocity (from
	// VORNIC_THROW_STRENGTH, 1 when unset); the hands' velocity records (ids 3 and 4) that the grab
	// action reads when it lets go.
	float GetPhysicsThrowStrength() const { return PhysicsThrowStrength; }
	float PhysicsThrowStrength = 1.0f;
	static float ReadThrowStrength(const char* Text);
	// Every frame while a hand holds a node that simulated physics: the hand's velocity reaches the
	// server, and a forward swing between 500 and 900 cm/s lets go.
	void UpdateHandPhysicsCalculations(int32 HandId) override;

	// Navigation modes.
	EVornicVRNavigationMode GetVRNavigationMode() const { return VRNavigationMode; }
	void SetVRNavigationMode(EVornicVRNavigationMode NewMode);
	UFUNCTION(Server, Reliable)
	void Server_SetVRNavigationMode(EVornicVRNavigationMode NewMode);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetVRNavigationMode(EVornicVRNavigationMode NewMode);
	void SetVRFlyMode(bool bFly);
	void ToggleVRWalking(bool bWalk);
	bool IsVRFlying() const { return bVRFlyMode; }
	bool IsVRWalkingAllowed() const { return bVRWalking; }

	// Movement permissions of the scene (walking, strafing, turning, teleporting).
	bool bCanWalk = true;
	bool bCanStrafe = true;
	bool bCanRotate = true;
	bool bCanTeleport = true;

	// Per-frame tracking.
	void UpdateHMDTransform(float DeltaSeconds);
	void CheckControllerTrackedStatus();
	virtual void UpdateThumbstick() {}
	virtual void UpdatePawnRotation(float DeltaSeconds, int32 HandId) { (void)DeltaSeconds; (void)HandId; }
	virtual void UpdateScroll(float DeltaSeconds, int32 HandId) { (void)DeltaSeconds; (void)HandId; }
	// Pose calls from the owner; non-finite or unnormalised transforms are refused.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendHMDTransform(FTransform HMDTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendMotionControllerTransform(FTransform LeftMotion, FTransform RightMotion);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendOverlapTransform(FTransform HMDTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendVRPawnTransform(FVector Location, FRotator Rotation);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_UpdateVRCharacterHeight(FVector OriginComponentRelativeLoc);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_UpdateVRCharacterHeight(FVector OriginComponentRelativeLoc);
	// Once a second until the XR system names a controller of either hand: HTC wands found under
	// another headset pawn make the controller spawn its VR pawn again on the next tick, so that the
	// Vive pawn takes over. At most once per process, never on a network client.
	void TickControllerProfileLog();
	bool IsControllerProfileChecked() const { return bControllerProfileChecked; }
	static bool HasReenteredVRForViveWands() { return bReenteredVRForViveWands; }
	// The local XR system's interaction profile of the right controller, else of the left one.
	static FString GetLocalInteractionProfile();
	// Every 2 s while the room's mixed-reality option is on: the headset pose, the camera and the
	// origin, and a floor probe 400 below the camera. Kept for diagnosis; nothing acts on it.
	struct FMRTrackingRecord
	{
		double Time = -1.0;
		FRotator HMDRotation = FRotator::ZeroRotator;
		FVector HMDPosition = FVector::ZeroVector;
		FVector CameraLocation = FVector::ZeroVector;
		FTransform OriginTransform = FTransform::Identity;
		bool bFloorHit = false;
		FVector FloorLocation = FVector::ZeroVector;
	};
	void TickMRTrackingCheck();
	const FMRTrackingRecord& GetMRTrackingRecord() const { return MRTrackingRecord; }

	// The preview picture of a place: the plane turned and scaled for its distance beside the place,
	// fading in at 3 per second, then the lines from the place to it.
	void ShowPreviewTexture(FVector Location, UTexture* Texture) override;
	void HidePreviewTexture() override;
	void PlayPreviewTextureFade(float DeltaSeconds);
	bool IsPreviewFading() const { return bPreviewFading; }

	// World time of the last pose send (a recentring or teleport pushes it 0.3 s ahead).
	double GetLastPoseSendTime() const { return LastPoseSendTime; }
	// Pose sets and overlap-capsule places, and hand indicators, sent from this machine.
	int32 GetNumPoseSends() const { return NumPoseSends; }
	int32 GetNumIndicatorSends() const { return NumIndicatorSends; }

	// Recentring and the mixed-reality floor.
	virtual void SnapCapsuleToHMD();
	void SetVROriginOffset(const FVector2D& Offset);
	void SetPositionAndView(const FVector& NewPosition, const FRotator& NewView);
	UFUNCTION(Client, Reliable)
	void Client_SetPositionAndView(FVector NewPosition, FRotator NewView);
	bool SnapRootToSceneFloorMR(const FVector& Start, FVector& OutLocation) const;

	// The headset's view placed by the origin component, and where the controller previews a
	// placement: the view, turned towards the hub menu (30 degrees past it) while that is shown.
	void GetHeadsetView(FVector& OutLocation, FRotator& OutRotation) const;
	FTransform GetPreviewTransform() const;

	// Hub and search menus: spawned on first use (owned by the controller, hidden from scene
	// captures), toggled, kept 120 from a point 45 below the view while shown and not dragged.
	void ToggleHubMenu();
	void ToggleHubMenu(const FKey& Key);
	void ShowSearchMenu() override;
	void OpenSearchMenu();
	void UpdateHubMenuTransform(float DeltaSeconds);
	AVornicHubMenuGUIActor* GetHubMenu() const;
	// The standalone headsets' hub-menu button: nothing while the VR main menu is shown.
	void ToggleHubMenuUnlessMainMenuShown(const FKey& Key);
	// A VR user at the desk: the middle mouse button walks and toggles the hub menu.
	void OnMiddleMouseButton();
	void ToggleAdjacentObjectsVisibility();
	FSimpleMulticastDelegate OnToggleAdjacentObjects;

	// Attached to a node: the pawn follows the node; the body is hidden while attached.
	void UpdateAttachedTransform() override;
	void OnUserAttached() override;

	// The user's avatar hand models, taken over from the player state once they are loaded on every
	// machine, and their animation sequences.
	UPROPERTY(ReplicatedUsing = OnRep_AvatarLeftHand)
	TWeakObjectPtr<AVornicTransformNode> AvatarLeftHand;
	UPROPERTY(ReplicatedUsing = OnRep_AvatarRightHand)
	TWeakObjectPtr<AVornicTransformNode> AvatarRightHand;
	UPROPERTY(Replicated)
	FVornicGUID LeftHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID RightHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID LeftHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID RightHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseLeftHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseRightHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseLeftHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseRightHandTriggerSequence;
	UFUNCTION()
	void OnRep_AvatarLeftHand();
	UFUNCTION()
	void OnRep_AvatarRightHand();
	void OnLeftHandFinished() { Server_OnLeftHandFinished(); }
	void OnRightHandFinished() { Server_OnRightHandFinished(); }
	UFUNCTION(Server, Reliable)
	void Server_OnLeftHandFinished();
	UFUNCTION(Server, Reliable)
	void Server_OnRightHandFinished();
	UFUNCTION(Server, Reliable)
	void Server_SetupLeftHand();
	UFUNCTION(Server, Reliable)
	void Server_SetupRightHand();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupLeftHand();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupRightHand();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ResetLeftHandCollision();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ResetRightHandCollision();
	// Plays (from the start, once, over its full range) or stops an avatar hand's sequence.
	UFUNCTION(Server, Unreliable)
	void Server_PlayHandAnimation(FVornicGUID SequenceGUID, bool bPlay);

	// Teleport and locomotion.
	virtual void BeginTeleportVR(int32 InteractionId);
	virtual void EndTeleportVR(int32 InteractionId);
	void CancelTeleportVR(int32 InteractionId);
	void BeginTeleportVR_Input(int32 InteractionId);
	void EndTeleportVR_Input(int32 InteractionId);
	void StartTelportation(AVornicVRActor* Hand);
	UFUNCTION()
	void ExecuteTeleport(AVornicVRActor* InTeleportActor);
	void TickTeleportCheck();
	bool IsTeleportInProgress() const { return bTeleportInProgress; }
	bool IsTeleportInputHeld() const { return bTeleportInputHeld; }
	void MoveCharacterForward(float Value) override;
	void MoveCharacterRight(float Value) override;
	void MoveCharacterDirection(const FVector& Direction, float Value);
	virtual void BeginWalk_FlyVR(int32 InteractionId);
	virtual void EndWalk_FlyVR(int32 InteractionId);
	bool bUseTrackpadTeleport = true;

	// Thumbsticks: X and Y the axes, Z +1 while the thumb touches the stick, -1 otherwise.
	FVector GetThumbValue(int32 HandId) const;
	void SetThumbAxis(int32 HandId, bool bY, float Value);
	void SetThumbTouch(int32 HandId, bool bTouching);
	virtual void OnLeftThumb_X(const FInputActionValue& Value);
	virtual void OnLeftThumb_Y(const FInputActionValue& Value);
	virtual void OnRightThumb_X(const FInputActionValue& Value);
	virtual void OnRightThumb_Y(const FInputActionValue& Value);
	void LeftThumbTouchDown() { SetThumbTouch(LeftHandId, true); }
	void LeftThumbTouchUp() { SetThumbTouch(LeftHandId, false); }
	void RightThumbTouchDown() { SetThumbTouch(RightHandId, true); }
	void RightThumbTouchUp() { SetThumbTouch(RightHandId, false); }
	// Per-hand values of the stick turn gesture, read by the headset families.
	FVector2D GetHandTurnVector(int32 HandId) const;
	bool GetHandTurnFlag(int32 HandId) const;
	float GetHandTurnValue(int32 HandId) const;

	// Hand interaction.
	// The controller lets the user interact, or this hand points at the hub menu.
	bool CanVRInteract(int32 InteractionId);
	void BeginInteraction(int32 InteractionId) override;
	void EndInteraction(int32 InteractionId) override;
	bool SetGrabActive(int32 InteractionId, bool bActive);
	bool SetClimbActive(int32 InteractionId, bool bActive);
	UPrimitiveComponent* GetGrabComponent(int32 Id) const override;
	// The grab joint of the left hand for id 4, of the right hand for any other id.
	UPhysicsConstraintComponent* GetGrabPhysicsConstraint(int32 Id) const override;
	// The grabs of the right hand, then of the left hand, then the scene-building move.
	TArray<FGrabbedInfo> GetGrabbed() const override;
	// A hand's trace redraws that hand's beam for the hit.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	void OnInteractionPermissionChanged();
	void ToggleGrab(int32 InteractionId);
	// Listens to the permission changes of the controller that now drives this pawn.
	void BindPermissionEvent(AVornicController* Controller);

	// Interaction modes of the hands: a switch drops armed grabs, sets which hands interact and tells
	// the hub menu. Measurement and drawing remove with the left hand (ids 2 and 4).
	void SetInteractionMode(EInteractionMode Mode) override;
	void SetLargeSceneNavigation(bool bActive);
	void SetSceneBuilding(bool bActive);
	void SetMeasurement(bool bActive);
	// A node handed to the user for scene building switches scene building on when the info asks.
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override;
	UFUNCTION(Client, Reliable)
	void Client_NotifySceneTargetUpdate();
	// The scene lets go of a node: the hand holding it releases it, or a scene-building move ends.
	void EndGrabInteraction(AVornicTransformNode* Node) override;

	// Beam colour and pencil of a hand from the interaction handler's indicator, every frame on every
	// machine; the owner tells the others when a hand's indicator changes (at most every 0.01 s).
	bool UpdateIndicator(int32 InteractionId) override;
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_UpdateIndicator(int32 InteractionID);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_UpdateIndicator(int32 InteractionID);
	static const FLinearColor BeamBaseBlue;
	static const FLinearColor BeamRed;
	static const FLinearColor BeamGreen;
	static const FLinearColor BeamAmber;

	// Hand-tracking gestures of the tracked hands (payload: the hand's interaction id).
	void FinishSetupHandComponent(FName Side);
	virtual void OnGesturePressed(const FString& Gesture, int32 InteractionId);
	virtual void OnGestureReleased(const FString& Gesture, int32 InteractionId);

	// Overlaps of the hands' controller meshes, or of a hands gadget worn in their place (right 1,
	// left 2), reach the interaction handler.
	UFUNCTION()
	void OnOverlap1Begin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnOverlap1End(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	UFUNCTION()
	void OnOverlap2Begin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnOverlap2End(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	// Keyboard and mouse of a VR user at the desk switch the pawn to eWalk.
	void Turn(float Value) override;
	void TurnRate(float Value) override;
	void LookUp(float Value) override;
	void LookUpRate(float Value) override;
	void OnJumpStart() override;
	void SetSpeedMode(ECharacterSpeedMode Mode) override;

	// Yaw still to be turned, by hand, and the thumb teleport requests.
	float GetPendingTurn(int32 HandId) const { return ExtraRotationVal[HandId == LeftHandId ? 1 : 0]; }
	bool IsThumbTeleportRequested(int32 HandId) const { return bThumbTeleportation[HandId == LeftHandId ? 1 : 0]; }

	// Pose limits the server accepts: finite values, unit rotations, scales and positions in range.
	static bool IsAcceptablePose(const FTransform& Transform);

protected:
	// Snap turns of 22 degrees from the right stick (eased in), the left stick's fly and walk
	// switch, and the thumb teleport: push forward to aim, let go to teleport.
	void UpdateStickTurnAndTeleport(float DeltaSeconds, int32 HandId, const FVornicStickTurnRules& Rules);
	// The headset families' recentring: a short capsule, the origin 25 below the root and the
	// camera at the origin, then the tracked position reset.
	void ResetToFloorOrigin(bool bKeepRotations);
	// The hub-menu button toggles the hub menu (the families with a free button for it).
	void BindHubMenuToggle(UEnhancedInputComponent* Input);
	// Scrolls the panel a hand points at with the stick's Y.
	void ScrollPointedPanel(int32 HandId);

	float ExtraRotationVal[2] = {0.0f, 0.0f};
	bool bThumbTeleportation[2] = {false, false};
	float SnapTurnCooldown[2] = {0.0f, 0.0f};
	bool SnapTurnTriggered[2] = {false, false};

	// The hand actors' creation on the server (left first).
	void CreateMotionControllers();
	// The sticks of the current navigation mode, every frame on the owning machine.
	void ApplySticksForMode();
	// Switches a hand's teleport preview off.
	static void SwitchTeleporterOff(AVornicVRActor* Hand);
	// Flying back on after a teleport.
	void ResumeFlying();
	// Sends the headset, controller and pawn poses at once.
	void SendPosesNow();
	void RememberSentPoses(const FTransform& HMD, const FTransform& Left, const FTransform& Right);
	// The headset pose in tracking space (zero without a headset).
	static void GetHeadsetPose(FRotator& OutRotation, FVector& OutPosition);
	// The device family names the stick turn gesture and the fly button's release use.
	bool IsLighthouseOrMagicLeap() const;
	bool IsOculusGo() const;

	EVornicVRNavigationMode VRNavigationMode = EVornicVRNavigationMode::eInvalid;
	bool bVRFlyMode = false;
	bool bVRWalking = false;
	bool bTeleportInProgress = false;
	bool bTeleportInputHeld = false;
	bool bResumeFlyingAfterTeleport = false;

private:
	struct FHandState
	{
		FVector Thumb = FVector(0.0, 0.0, -1.0);
		FVector2D TurnVector = FVector2D::ZeroVector;
		bool bTurnFlag = false;
		float TurnValue = 0.0f;
	};
	FHandState& HandState(int32 HandId);
	const FHandState& HandState(int32 HandId) const;

	FHandState HandStates[2];
	TWeakObjectPtr<AVornicController> CachedController;
	TWeakObjectPtr<AVornicController> PermissionSource;
	FDelegateHandle PermissionHandle;
	bool bSetupDone = false;
	int32 WidgetUserIndex = -1;
	double LastPoseSendTime = -1.0;
	int32 NumPoseSends = 0;
	int32 NumIndicatorSends = 0;
	// The pose set last sent from this machine; a still headset sends nothing.
	bool bPosesSent = false;
	FTransform SentHMD;
	FTransform SentLeftController;
	FTransform SentRightController;
	// The overlap capsule's place last sent, and when.
	bool bOverlapSent = false;
	FTransform SentOverlap;
	double LastOverlapSendTime = -1.0;
	// Yaw hold after a teleport.
	double TeleportYawDeadline = 0.0;
	float TeleportYawTarget = 0.0f;
	float TeleportYawBase = 0.0f;
	// A gesture-started teleport is cancelled shortly after its gesture ends.
	FTimerHandle GestureTeleportCancel;
	TWeakObjectPtr<AVornicHubMenuGUIActor> HubMenuActor;
	double NextControllerProfileCheck = 0.0;
	bool bControllerProfileChecked = false;
	static bool bReenteredVRForViveWands;
	double NextMRTrackingCheck = 0.0;
	FMRTrackingRecord MRTrackingRecord;
	bool bPreviewFading = false;
	FTimerHandle SearchMenuTimer;
	AVornicHubMenuGUIActor* SpawnHubMenu();
	void DisarmGrabs();
	void ReloadHubMenuMode();
	// Both hands' interacting flag (left first); an interacting hand is not armed to grab.
	void MarkHandsInteracting(bool bInteracting);
	// Counts only when the rule of hand tracking without trigger gestures lets it (a hand's press
	// then reaches the hub menu alone).
	bool PassesHubMenuRule(int32 InteractionId);
	bool HitsHubMenu(int32 InteractionId);
	// Hand overlaps are dropped while the controller has switched interaction off.
	bool AllowsHandOverlaps() const;
	// Plays or stops one of a hand's avatar sequences (grab, trigger and their reverses).
	enum class EHandSequence : uint8 { Grab, Trigger, ReverseGrab, ReverseTrigger };
	void PlayHandSequence(int32 InteractionId, EHandSequence Sequence, bool bPlay);
	// The avatar hand of a side from the player state, shown and set up on its hand (server).
	void TakeAvatarHandFromPlayerState(bool bLeft);
	void SetupAvatarHand(bool bLeft);
	void TakeOverLoadedAvatarHand(bool bLeft);
	void ResetAvatarHandCollision(bool bLeft);
	void OnAvatarHandArrived(bool bLeft);
	FTimerHandle HandCollisionTimers[2];
	// The indicator each hand last told the others (INDEX_NONE - 1: never) and when.
	int32 SentIndicator[2] = {INDEX_NONE - 1, INDEX_NONE - 1};
	double IndicatorSendTime[2] = {-1.0, -1.0};
};
