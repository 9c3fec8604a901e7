// The base of the viewer's user characters: its view, interaction mode and scene-building target,
// and the server calls through which a user's grips and spoken words reach the scene logic.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicUserAvatarName.h"
#include "VavuveRoVedeResult.h"
#include "Data/VornicGUID.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Character.h"
#include "GameFramework/SpringArmComponent.h"
#include "System/VornicRIZiziriEnums.h"
#include "Templates/SubclassOf.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCommonCharacter.generated.h"

class AVornicCommonCharacter;
class AVornicController;
class AVornicPlayerState;
class AVornicViewerGameState;
class AVornicDocumentNode;
class AVornicPreviewLinesActor;
class UCameraComponent;
class UCapsuleComponent;
class UMaterial;
class UMaterialInstanceDynamic;
class USpringArmComponent;
class UStaticMeshComponent;
class UVornicUserAvatarName;
class UWidgetComponent;
class UWidgetInteractionComponent;
class UInputAction;
class UInputComponent;
class UInputMappingContext;
class UVornicInteractionHandler;
class UVornicInteractionMode;
class UVavuveRoVedeComponent;
class UAudioComponent;
class USoundBase;
class UAudioCaptureExtended;
struct FInputActionValue;
struct FVornicVoiceParticipant;

// The character and whether it flies now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicFlyChanged, AVornicCommonCharacter*, bool);

// A character's walking speed, as a share of the base speed.
UENUM(BlueprintType)
enum class ECharacterSpeedMode : uint8
{
	eWalkSpeed = 0,
	eJogSpeed = 1,
	eRunSpeed = 2,
};

// The menu's buttons, as the menu refresh names them.
UENUM()
enum class EGeneralMenuButtonType : uint8
{
	eFlyView = 0,
	eWalkingView = 1,
	eMechanicalView = 2,
	eNavigationMode = 3,
	eListMode = 4,
	eSceneBuildingMode = 5,
	eMeasurementMode = 6,
};

// A hand's last reported velocity (centimetres per second), used when a held body is thrown.
USTRUCT()
struct FPhysicsHandInfo
{
	GENERATED_BODY()

	UPROPERTY()
	FVector HandVelocity = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicCommonCharacter : public ACharacter, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicCommonCharacter();

	// Binds the input actions of the mapping contexts to the handlers below.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// Pointer presses and releases of an interaction id (0 primary, 2 secondary).
	virtual void BeginInteraction(int32 InteractionId);
	virtual void EndInteraction(int32 InteractionId);
	// Binds the action's press (Started) to BeginInteraction and its release (Completed) to
	// EndInteraction, both with the interaction id; subclasses' overrides are the ones called.
	void AddInteractionBinding(UInputComponent* PlayerInputComponent, const UInputAction* Action, int32 InteractionId);
	UFUNCTION(BlueprintCallable)
	virtual void OnMouseWheel(float Value);

	UPROPERTY()
	UVornicInteractionHandler* InteractionHandler = nullptr;
	// What the user's hand or pointer holds things with (set by the characters that grab).
	UPROPERTY()
	UPrimitiveComponent* GrabComponent = nullptr;
	UPrimitiveComponent* GetGrabComponent(int32 Id) const override { (void)Id; return GrabComponent; }
	// Overlaps of a character's grab component reach the interaction handler as id 0 (the
	// characters with a grab component bind them).
	UFUNCTION()
	void OnOverlapBegin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnOverlapEnd(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	// The physics-hand record of a hand id (an empty one for an id without a record).
	FPhysicsHandInfo GetPhysicsHandInfo(int32 HandId) const
	{
		const FPhysicsHandInfo* Found = PhysicsHands.Find(HandId);
		return Found ? *Found : FPhysicsHandInfo();
	}
	// The hands' records by id, made and updated by the characters that have hands.
	TMap<int32, FPhysicsHandInfo> PhysicsHands;
	// The server's copy of a hand's velocity, for the throw when the hand lets go: only a hand with
	// a record takes it.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendHandVelocity(FVector NewVelocity, int32 InteractionID);
	// Called every frame while a hand holds a node; the characters with hands measure them here.
	virtual void UpdateHandPhysicsCalculations(int32 HandId) { (void)HandId; }
	// A hand body's velocity as the physics scene measures it (its kinematic body set to follow the
	// simulation); false without a body or when the velocity is not a number.
	static bool MeasureHandBodyVelocity(UPrimitiveComponent* Body, FVector& OutVelocity);
	// Keeps a changed hand velocity in its record and sends it to the server; false when unchanged.
	bool SendHandVelocityIfChanged(FPhysicsHandInfo& Record, const FVector& Velocity, int32 HandId);

	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UInputAction* IAMoveForward = nullptr;
	UPROPERTY()
	UInputAction* IAMoveRight = nullptr;
	UPROPERTY()
	UInputAction* IAMouseWheel = nullptr;
	UPROPERTY()
	UInputAction* IATurn = nullptr;
	UPROPERTY()
	UInputAction* IATurnRate = nullptr;
	UPROPERTY()
	UInputAction* IALookUp = nullptr;
	UPROPERTY()
	UInputAction* IALookUpRate = nullptr;
	UPROPERTY()
	UInputAction* IAGrab = nullptr;
	UPROPERTY()
	UInputAction* IAJump = nullptr;
	UPROPERTY()
	UInputAction* IARun = nullptr;
	UPROPERTY()
	UInputAction* IAInteract0 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract1 = nullptr;
	UPROPERTY()
	UInputAction* IAToggleCharacterSpeed = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseTranslate = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseRotate = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseFit = nullptr;
	UPROPERTY()
	UInputAction* IAGripEvent = nullptr;
	UPROPERTY()
	UInputAction* IAGripLeftEvent = nullptr;
	UPROPERTY()
	UInputAction* IAGripRightEvent = nullptr;
	UPROPERTY()
	UInputAction* IAToggleUnits = nullptr;
	UPROPERTY()
	UInputAction* IACollision = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContextGamepad = nullptr;

	// The space mouse: its axes are left to the device's own navigation while bUseTessaryNavigation
	// is set. Otherwise translation walks (and, flying, rises) along the view, rotation turns the
	// view or, after the fit button found a node at the screen's centre, orbits that node.
	virtual void SpaceMouseMove(const FVector& Value);
	virtual void SpaceMouseLook(const FVector& Value);
	virtual void SpaceMouseFit();
	void SpaceMouseOrbitAround(const FVector& Centre, const FVector& Value, float ZoomScale, float DeltaSeconds);
	// Six-axis device motion: the dominant rotation axis turns the view, translation moves.
	virtual void ApplyTessaryMotion(const FVector& Translation, const FVector& Rotation, float Unused, bool bApplyRotation);
	bool bUseTessaryNavigation = true;
	float SpaceMouseSpeedFactor = 0.5f;
	float SpaceMouseRotationScale = 0.2f;
	float SpaceMouseTranslationScale = 1.0f;
	float SpaceMouseYawScale = 0.5f;
	TWeakObjectPtr<AVornicTransformNode> SpaceMouseOrbitNode;
	// The grip buttons reach the server's grip events.
	void OnGripBtnPressed();
	void OnGripLeftBtnPressed();
	void OnGripRightBtnPressed();
	void OnGripBtnReleased();
	void OnGripLeftBtnReleased();
	void OnGripRightBtnReleased();
	// While measuring: metric or imperial. While building the scene: moved nodes collide or not.
	void ToggleMeasurementUnits();
	void ToggleSceneBuildingCollision();
	// The on-screen jump button: a jump of 0.2 s.
	void TouchScreenJump();
	// The gamepad mapping is added (always on touch-screen devices) or removed.
	void EnableGamepadInput(bool bEnable);

	// Tells the game instance whether the scene defines voice commands; a controller of the
	// viewer hears that its character is ready.
	void BeginPlay() override;
	void PossessedBy(AController* NewController) override;
	// The handler re-reads whether this pawn is controlled here.
	void NotifyControllerChanged() override;
	void OnRep_Controller() override;
	// What the view's centre (or the mouse cursor, where it is shown) points at, up to PointerReach.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	static constexpr double PointerReach = 100000.0;

	// The eye's place on the capsule, the user's eye and the arm that carries things in view.
	UPROPERTY()
	USceneComponent* OriginComponent = nullptr;
	UPROPERTY()
	UCameraComponent* CameraComponent = nullptr;
	UPROPERTY()
	USpringArmComponent* CameraSpringArmComponent = nullptr;

	// The user as the other machines see them -----------------------------------------------------
	// Networked worlds only (null in a standalone world): the default head and body, which follow the
	// camera, the name tag above them and the body's colour. The owner never sees them.
	UPROPERTY()
	UStaticMeshComponent* CharacterHead = nullptr;
	UPROPERTY()
	USpringArmComponent* HeadSpringArmComponent = nullptr;
	UPROPERTY()
	UStaticMeshComponent* CharacterBody = nullptr;
	UPROPERTY()
	UWidgetComponent* PlayerNameText = nullptr;
	TSubclassOf<UVornicUserAvatarName> AvatarNameWidgetClass;
	UPROPERTY()
	UVornicUserAvatarName* AvatarNameWidget = nullptr;
	// Not set by this class.
	UPROPERTY()
	UMaterial* PlayerTextMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* TextMaterialDynamic = nullptr;
	UPROPERTY()
	UMaterial* PlayerMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* PlayerMaterialDynamic = nullptr;
	// Keeps other pawns out of a freshly spawned user until the collision removal.
	UPROPERTY()
	UCapsuleComponent* BodyBlockComponent = nullptr;
	UPROPERTY()
	UStaticMeshComponent* SphereTargetComponent = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* TargetMaterialSphere = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PreviewPlane = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	UPROPERTY()
	AVornicPreviewLinesActor* LinesActor = nullptr;

	UPROPERTY(ReplicatedUsing = OnRep_PlayerName)
	FString PlayerName;
	UPROPERTY(ReplicatedUsing = OnRep_IsTalking)
	bool bIsTalking = false;
	UPROPERTY(ReplicatedUsing = OnRep_PlayerColor)
	FColor PlayerColor = FColor(0, 0, 0, 0);
	// The avatar model, its head and body nodes and the node that carries it.
	UPROPERTY(Replicated)
	AVornicDocumentNode* AvatarDocument = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarHead = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarBody = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarParent = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_bUserAttached)
	bool bUserAttached = false;
	UPROPERTY(Replicated)
	FTransform AttachRelativeTransform = FTransform::Identity;
	UPROPERTY(ReplicatedUsing = OnRep_CollisionRemoved)
	bool bCollisionRemoved = false;

	// The owner's camera (relative to the origin), origin and capsule as the others see them.
	UPROPERTY(ReplicatedUsing = OnRep_ServerFPSCamTransform)
	FTransform ServerFPSCamTransform = FTransform::Identity;
	UPROPERTY(ReplicatedUsing = OnRep_ServerOriginComponentTransform)
	FTransform ServerOriginComponentTransform = FTransform::Identity;
	UPROPERTY(ReplicatedUsing = OnRep_ServerCapsuleHalfHeight)
	float ServerCapsuleHalfHeight = 0.0f;
	// Refused: non-finite or unnormalised transforms, non-finite or negative heights.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendFPSCamTransform(FTransform NewTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendOriginComponentTransform(FTransform NewTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendCapsuleHalfHeight(float NewHeight);
	UFUNCTION()
	void OnRep_ServerFPSCamTransform();
	UFUNCTION()
	void OnRep_ServerOriginComponentTransform();
	UFUNCTION()
	void OnRep_ServerCapsuleHalfHeight();
	static bool IsValidSentTransform(const FTransform& Transform);

	UFUNCTION()
	void OnRep_PlayerName();
	UFUNCTION()
	void OnRep_PlayerColor();
	UFUNCTION()
	void OnRep_IsTalking();
	UFUNCTION()
	void OnRep_CollisionRemoved();
	UFUNCTION()
	void OnRep_bUserAttached();
	UFUNCTION(Server, Reliable)
	void Server_SetIsTalking(bool InbIsTalking);

	// Avatar: the model replaces the default head and body on every machine once it is loaded on
	// every client; the owner never sees their own model.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetupAvatar();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupAvatar();
	UFUNCTION(Server, Reliable)
	void Server_OnAvatarFinished();
	UFUNCTION(Server, Reliable)
	void Server_CheckForDefaultAvatar();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_RemoveDefaultAvatar();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_RemoveCollision();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_NotifyCharacterSpawned(AVornicCommonCharacter* SpawnedChar);
	void OnAvatarFinished();
	// Hand models are shown by the hand actors: the avatar's own hands are collapsed or hidden.
	void HideAvatarHands();
	// Hides (or shows again) this character's and its avatar's geometry, for looking through its eyes.
	void SetFirstPersonGeometryHidden(bool bHide);
	// The actors of the avatar model: its document, head, body and parent nodes and what hangs on them.
	void GetAvatarActors(TArray<AActor*>& OutActors) const;
	// Hides the parts that are shown and notes them; shows again the noted parts and forgets them.
	static void HideParts(TArrayView<UPrimitiveComponent* const> Parts, TArray<TWeakObjectPtr<UPrimitiveComponent>>& InOutHidden);
	static void ShowHiddenParts(TArray<TWeakObjectPtr<UPrimitiveComponent>>& InOutHidden);
	// Attachment to a scene node, driven by bUserAttached.
	virtual void OnUserAttached();
	void OnUserAttached_Common();
	virtual void UpdateAttachedTransform();
	virtual void OnNavigationModeChanged(ENavigationMode NavigationMode) { (void)NavigationMode; }
	void OnSceneStarted();
	// Voice: the local user's talking state reaches the others; a remote user's voice plays from
	// their character, and the local character tells the server its voice identity.
	void UpdateVoiceSpeakerBinding();
	void OnVoiceStatusUpdated(const FVornicVoiceParticipant& Participant);
	void OnRep_PlayerState() override;
	// A client receiving the character applies the scene's render settings.
	void PostNetInit() override;
	bool IsBlockerRemovedHere() const { return bBlockerRemovedHere; }
	// Seconds after possession until the blocker capsule is switched off.
	static constexpr float CollisionRemovalDelay = 3.0f;

	// Subclasses open their user search menu.
	virtual void ShowSearchMenu() {}
	// The interaction beam as the controller shows it; the other machines store a changed value.
	bool IsInteractionLaserBeamVisible() const { return bLaserBeamShown; }
	void SetInteractionLaserBeamShown(bool bShow) { bLaserBeamShown = bShow; }
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetInteractionLaserBeam(bool bShow);
	// The components hidden while another user looks through this character's eyes.
	const TArray<TWeakObjectPtr<UPrimitiveComponent>>& GetHiddenFirstPersonComponents() const { return HiddenFirstPersonComponents; }

	// Per frame: the preview fade, the name tag facing the local viewer, the fall-out guard, the
	// pointer indicator, the owner's camera sent to the server, the attached node and the climb.
	void Tick(float DeltaSeconds) override;
	void UpdatePreviewTexture(float DeltaSeconds);
	// The preview picture on the plane in front of the camera fades in; on desktops the preview
	// lines join it to the place it shows.
	void ShowPreviewTexture(FVector Location, UTexture* Texture) override;
	void HidePreviewTexture() override;
	void UpdateMUTextRotation();
	void UpdateMinimumZMovement();
	void UpdateControlSpeed();
	// Footsteps while walking on the ground (desktops): the sound restarts when it ended, stops at
	// once when the character stands or leaves the ground, and its pitch follows the speed.
	void PlaySoundOnMovement();
	UPROPERTY()
	USoundBase* FootstepSound = nullptr;
	UAudioComponent* GetFootstepAudio() const;
	// The pointer indicator of an interaction id, as the dot (white, red for kind 1) or the scissors
	// (kind 4); true when one is shown.
	virtual bool UpdateIndicator(int32 InteractionId);
	// The dot cursor 3 m in front of the camera, on desktops only. A hide that directly follows a
	// show keeps the dot (the indicator shows, then hides the other cursor, every frame).
	virtual void ShowDotCursor(bool bShow, FColor Color);
	virtual void ShowScissorsCursor(bool bShow);
	bool IsDotCursorRequested() const { return bDotCursorFlag; }
	// Climb grips in progress (counted by the climb action) and the state derived each frame.
	int32 ClimbingHandCount = 0;
	bool bIsClimbing = false;
	bool bClimbEnded = false;
	// Where the character last stood on a flat floor, and the height below which it has fallen out.
	FVector LastSafeLocation = FVector::ZeroVector;
	bool bSafeLocationKnown = false;
	float LowestAllowedHeight = 0.0f;
	// The camera is sent at most this often, and only when it moved.
	static constexpr float CameraSendInterval = 0.01f;
	bool bPreviewFadeIn = false;

	void UnPossessed() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// Flying: true while the movement mode is flying.
	bool IsFlying() const;
	// Starts or ends flying (capsule, camera, name tag and collision); the fly-mode event hears of it.
	void SetFlyMode(bool bFly);
	FVornicFlyChanged OnFlyModeChanged;
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetFlyMode(bool bFly);
	UFUNCTION()
	void OnRep_Flying();
	UPROPERTY(ReplicatedUsing = OnRep_Flying)
	bool bFlying = false;
	// A flying character passes through objects (the scene's start settings).
	bool bFlyThrough = false;

	// Sets the movement's gravity scale to 1 or 0, here and (through the server) everywhere.
	void EnableGravity(bool bEnable);
	UFUNCTION(Server, Reliable)
	void Server_EnableGravity(bool bEnable);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_EnableGravity(bool bEnable);
	// Moves to the transform's location weightless and at rest (the rotation is not used).
	void TeleportToLocation(const FTransform& Transform);

	// Walking and looking, from the input actions' first axis.
	virtual void MoveCharacterForward(float Value);
	virtual void MoveCharacterRight(float Value);
	virtual void Turn(float Value);
	virtual void TurnRate(float Value);
	virtual void LookUp(float Value);
	virtual void LookUpRate(float Value);
	// Mouse and touch input reach the view only while the cursor is hidden or explore-look is held.
	virtual bool IsMouseCursorEnabled() const { return false; }
	virtual bool IsExploreLookHeld() const { return false; }
	// Faces the rotation's yaw with a level view where the character is controlled (or where this
	// machine has no authority); the server asks the owning client for a remotely controlled one.
	virtual void SetCharacterView(FRotator Rotation);
	UFUNCTION(Client, Reliable)
	void Client_SetCharacterView(FRotator NewView);

	// Speeds: walk, jog and run shares of 1000 cm/s, scaled by SpeedMultiplier; running adds 1000.
	virtual void SetSpeedMode(ECharacterSpeedMode Mode);
	ECharacterSpeedMode GetSpeedMode() const { return SpeedMode; }
	void OnToggleCharacterSpeed();
	void OnRunStart();
	void OnRunStop();
	bool IsRunning() const { return bIsRunning; }
	virtual void OnJumpStart();
	void OnJumpStop();
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetIsRunning(bool bRunning);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetSpeedMode(ECharacterSpeedMode Mode);
	UPROPERTY(Replicated)
	float SpeedMultiplier = 1.0f;
	bool bJumpEnabled = true;
	float BaseTurnRate = 90.0f;
	float BaseLookUpRate = 90.0f;
	// Scene building: while the grab is held, vertical look input changes the target's distance.
	void BeginSceneBuildingZooming();
	void EndSceneBuildingZooming();
	bool IsSceneBuildingZooming() const { return bSceneBuildingZoom; }
	// Look input collected while the user is attached to a node.
	FRotator AttachedViewInputRotation = FRotator::ZeroRotator;

	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	float GetCameraFOV() const override;
	// The one widget pointer of the character, whatever pointer id is asked: in-world panels press
	// their buttons through it where the character points.
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	// Nothing when the pointer already is in that state; activating takes the virtual user index.
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	void SetCameraFOV(float FOV) override;
	bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId) override;
	// Interaction modes live in the interaction handler; the character switches them.
	void SetInteractionMode(EInteractionMode Mode) override;
	EInteractionMode GetInteractionModeType() const override;
	UVornicInteractionMode* GetInteractionMode() const override;
	// The mode keys' switch: the active mode's key does nothing (scene building highlights the
	// registered actions); with bCheckAllowed nothing while interaction or switching is blocked.
	void EnableInteractionMode(EInteractionMode Mode, bool bCheckAllowed);
	// Large-scene navigation goes on only in scenes with teleport cameras.
	void ToggleLargeSceneNavigation();
	void ToggleMeasurement();
	void ToggleDrawing();
	// Leaves every mode for the default one.
	void ResetToDefaultMode();
	// The menu's mode buttons show the current mode again; the arguments are not read (the menu
	// reads the mode from the handler).
	void SetMenuButtonState(EGeneralMenuButtonType Button = EGeneralMenuButtonType::eFlyView, bool bState = false,
		EInteractionMode Mode = EInteractionMode::None);
	void SetBlockSwitchMode(bool bBlock);
	bool IsSwitchModeBlocked() const;
	// Lets go of the node when interaction 0 holds it (or builds the scene with it); the server
	// asks the owning machine.
	void EndGrabInteraction(AVornicTransformNode* Node) override;
	// The handler's grabs of ids 0, 3 and 4, then the node being moved in scene building.
	TArray<FGrabbedInfo> GetGrabbed() const override;
	UFUNCTION(Client, Reliable)
	void Client_EndGrabInteraction(AVornicTransformNode* Node);
	// The mode keys.
	UPROPERTY()
	UInputAction* IADefaultMode = nullptr;
	UPROPERTY()
	UInputAction* IADrawingMode = nullptr;
	UPROPERTY()
	UInputAction* IALargeSceneNavigation = nullptr;
	UPROPERTY()
	UInputAction* IASceneStateList = nullptr;
	UPROPERTY()
	UInputAction* IAMeasurmentMode = nullptr;
	UPROPERTY()
	UInputAction* IASceneBuilding = nullptr;
	UPROPERTY()
	UInputAction* IAToggleHubMenu = nullptr;
	// Loaded here, bound by the characters that use it.
	UPROPERTY()
	UInputAction* IAMiddleMouseButton = nullptr;
	UPROPERTY()
	UInputAction* IAToggleAdjacentObjects = nullptr;
	void BindEnableModesInput(UInputComponent* PlayerInputComponent);
	// The mode keys' handlers: EnableInteractionMode(mode, true) with their mode.
	void OnDefaultModePressed();
	void OnLargeSceneNavigationModePressed();
	void OnSceneStateModePressed();
	void OnSceneBuildingModePressed();
	void OnMesasumentModePressed();
	void OnDrawingModePressed();
	// The view a saved package keeps as its preview (location and rotation, scale 1).
	virtual FTransform GetPreviewTransform() const;
	// The interaction handler's scene-building target while scene building is on (the handler's
	// move-target id goes to OutInteractionID); null, with the id untouched, while it is off.
	AVornicTransformNode* GetSceneBuildTarget(int32& OutInteractionID) override;
	AVornicTransformNode* GetSceneBuildTarget() const;

	// The character's viewer controller and player state; null when they are not the viewer's.
	AVornicController* GetSimController() const override;
	AVornicPlayerState* GetVornicPlayerState() const override;

	// The phrases of the scene's active voice commands, by command, that recognised speech is
	// checked against.
	TMultiMap<FVornicGUID, FString> GetCheckSentences() const;

	// Grips: the generic grip raises the game state's any-grip event, the hands only their own.
	UFUNCTION(Server, Reliable)
	void Server_OnGripPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripLeftPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripRightPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripReleased();
	UFUNCTION(Server, Reliable)
	void Server_OnGripLeftReleased();
	UFUNCTION(Server, Reliable)
	void Server_OnGripRightReleased();

	// Voice commands: in scenes that define some, the local user's microphone (the one voice chat
	// uses) feeds the speech component; every final sentence goes to the server, and the active
	// command it matches best (token-sort score above 55) too. Recognition restarts after each
	// listening window.
	UPROPERTY()
	UVavuveRoVedeComponent* SpeechComponent = nullptr;
	UPROPERTY()
	UAudioCaptureExtended* AudioCapture = nullptr;
	static constexpr float ListenWindowSeconds = 3.0f;
	static constexpr float VoiceCommandThreshold = 55.0f;
	void SetupVoiceCommands();
	void CreateAudioCapture();
	void StartAudioCapture();
	void StopAudioCapture();
	void OnCaptureAudioExecuted(const uint8* AudioData, int32 NumFrames, int32 NumChannels, int32 SampleRate, bool bOverFlow);
	void OnVornicAudioCapturePermissionGranted(bool bGranted);
	void OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& Granted);
	UFUNCTION()
	void OnListenStart();
	void OnListenFinish();
	void OnFinalRecordResult(const FSTLSpeechResult& Result);
	bool IsListenWindowRunning() const;

	// Speech: the user the scene logic hears is always this character's own controller.
	UFUNCTION(Server, Reliable)
	void Server_OnSentenceRecognized(FVornicGUID CommandID, AVornicController* User);
	UFUNCTION(Server, Reliable)
	void Server_OnAnyVoiceRecognized(const FString& Sentence, AVornicController* User);

protected:
	// The axis handlers as the input actions call them.
	void OnMoveForwardAction(const FInputActionValue& Value);
	void OnMoveRightAction(const FInputActionValue& Value);
	void OnTurnAction(const FInputActionValue& Value);
	void OnTurnRateAction(const FInputActionValue& Value);
	void OnLookUpAction(const FInputActionValue& Value);
	void OnLookUpRateAction(const FInputActionValue& Value);
	void OnMouseWheelAction(const FInputActionValue& Value);
	// The local player's input contexts become this character's: the keyboard-and-mouse context
	// and, with the gamepad switched on or on touch screens, the gamepad one (the controller, or
	// this character's when null).
	void AddInputMappingContext(AController* ForController = nullptr);

	// The movement speeds of the current mode and running flag.
	void ApplySpeeds();
	// Moving ends the weightless state a teleport left.
	void RestoreGravityForMovement();
	// Flying follows the full view; walking only its yaw.
	FRotator GetMovementReferenceRotation() const;
	// Interaction is allowed unless the viewer's controller has it switched off.
	bool IsInteractionAllowed() const;
	bool IsLookBlocked() const { return IsMouseCursorEnabled() && !IsExploreLookHeld(); }
	// The last state a dot-cursor request asked for (subclasses with their own cursors keep it too).
	void SetDotCursorFlag(bool bShown) { bDotCursorFlag = bShown; }
	FTimerHandle TouchJumpTimer;
	void OnSpaceMouseTranslateAction(const FInputActionValue& Value);
	void OnSpaceMouseRotateAction(const FInputActionValue& Value);

	ECharacterSpeedMode SpeedMode = ECharacterSpeedMode::eJogSpeed;
	float WalkSpeedFactor = 0.4f;
	float LookSpeedFactor = 0.5f;
	bool bIsRunning = false;
	bool bSceneBuildingZoom = false;
	float SceneBuildingZoomValue = 1.0f;

private:
	AVornicViewerGameState* GetViewerGameState() const;
	// The pointer's trace along the view, where there is no screen to take the point from.
	bool TraceAlongView(FHitResult& OutHit, ECollisionChannel Channel, const AVornicController& Controller) const;
	// The controller's name, colour and avatar copied at possession; the name tag and colour follow.
	void CopyPlayerStateAvatar();
	void RemoveCollisionHere();
	void ApplyFPSCamTransform(const FTransform& Transform);
	FTimerHandle DefaultAvatarCheckTimer;
	FTimerHandle ListenWindowTimer;
	TWeakObjectPtr<UAudioComponent> FootstepAudio;
	void StopFootsteps();
	FDelegateHandle PermissionHandle;
	FDelegateHandle FinalResultHandle;
	FDelegateHandle VoiceParticipantHandle;
	// Begin play: the preview lines, the controller's navigation event and the scene start.
	void BeginPlayBindings();
	void UnbindBeginPlayBindings();
	FDelegateHandle NavigationModeHandle;
	TWeakObjectPtr<AVornicController> NavigationModeSource;
	FDelegateHandle SceneStartedHandle;
	void StopVoiceCapture();
	FTimerHandle CollisionRemovalTimer;
	bool bBlockerRemovedHere = false;
	bool bLaserBeamShown = true;
	bool bDotCursorFlag = false;
	float LastCameraSendTime = -10.0f;
	FTransform LastSentCameraTransform = FTransform::Identity;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> HiddenFirstPersonComponents;
	UPROPERTY()
	UMaterial* TargetSphereBaseMaterial = nullptr;

};
